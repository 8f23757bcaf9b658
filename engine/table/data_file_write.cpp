// Record writes: insert, modify and delete under the file locks, with every
// check made before the first change and the changes undone when a later
// step fails.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/engine_error.h"
#include "engine/table/data_file.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/scope_guards.h"

namespace {

constexpr size_t kKeyBufferSize = 4083;

// An open BLOB of the buffer being written: the field it sits in.
struct BufferBlob {
  uint16_t fieldNumber = 0;
  TBlobBuffer* blob = nullptr;
};

// A list that keeps its first N items in place and allocates only past them:
// a write's few entries need no heap.
template <typename T, size_t N>
class SmallList {
 public:
  void push_back(const T& item) {
    if (count_ < N)
      first_[count_] = item;
    else
      more_.push_back(item);
    ++count_;
  }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return i < N ? first_[i] : more_[i - N]; }
  const T& operator[](size_t i) const { return i < N ? first_[i] : more_[i - N]; }

 private:
  std::array<T, N> first_{};
  std::vector<T> more_;
  size_t count_ = 0;
};

using BufferBlobs = SmallList<BufferBlob, 4>;

}  // namespace

// One write from its first lock to its last unlock. Takes the file locks
// (only those whose flags are clear), refreshes a shared cursor, remembers
// what the changes will overwrite, and in its closing steps undoes an
// unfinished write, puts the cursor back and releases the locks in reverse.
class TDataFile::RecordWrite {
 public:
  RecordWrite(TDataFile& table, bool headerLock) : t_(table), headerLock_(headerLock) {
    TRecord* current = t_.CurrentRecord();
    savedNumber_ = current ? current->RecordNumber() : 0;
    savedId_ = current ? current->GetRecordID() : 0;
    savedSlot_ = t_.indexFile_->SelectedSlot();
    landing_ = savedNumber_;
    // The table's image buffer unless an outer write holds it.
    if (!t_.writeImagesBusy_) {
      images_ = &t_.writeImages_;
      t_.writeImagesBusy_ = true;
    }
    images_->clear();
  }
  ~RecordWrite() {
    Close(false);
    if (images_ == &t_.writeImages_) t_.writeImagesBusy_ = false;
  }
  RecordWrite(const RecordWrite&) = delete;
  RecordWrite& operator=(const RecordWrite&) = delete;

  // Header lock (when asked for), index write lock, BLOB write lock; then
  // the cursor brought up to other cursors' changes and the flags set.
  void Begin() {
    TIndexFile& index = *t_.indexFile_;
    TBlobFile* blobs = Blobs();
    // Outside a write the header lock is held only when an unlock failed:
    // this write takes it over and releases it, and refreshes regardless.
    if (!t_.NeedsNoLocks() && t_.headerLocked_) {
      t_.headerLocked_ = false;
      tookHeader_ = true;
    }
    if (headerLock_ && !tookHeader_ && !t_.headerLocked_) {
      t_.LockHeader();
      tookHeader_ = true;
    }
    if (!index.HeaderCurrent()) {
      index.WriteLock();
      tookIndex_ = true;
    }
    if (blobs && !blobs->HeaderCurrent()) {
      blobs->WriteLock();
      tookBlobs_ = true;
    }
    if (t_.NeedsNoLocks()) return;
    // A journal found under the write locks is a dead writer's.
    if (tookIndex_ && t_.HotJournal()) t_.PlayBackJournal(t_.JournalFiles());
    if (!t_.tableLocked_) t_.RefreshCursor();
    if (headerLock_) t_.headerLocked_ = true;
    index.SetHeaderCurrent(true);
    if (blobs) blobs->SetHeaderCurrent(true);
  }

  // The record the cursor stood on before the refresh, still there under the
  // locks with the same record ID; 8710 otherwise.
  TRecord* CurrentStillThere() {
    if (savedNumber_ == 0 || savedNumber_ >= t_.header_.nextRecordNumber) t_.Raise(ec::RecordNotFound);
    TRecord* record = t_.GetRecord(savedNumber_, 1, rdForward);
    if (record->IsDeleted() || record->GetRecordID() != savedId_) t_.Raise(ec::RecordNotFound);
    t_.SetCurrentRecord(record);
    return record;
  }

  void LockRecord(uint32_t recordNumber) {
    t_.LockRecord(recordNumber);
    lockedRecord_ = recordNumber;
  }

  // The open BLOBs whose handles the buffer holds; 10030 for a handle the
  // BLOB file does not know.
  BufferBlobs BlobsOf(bool logical, const uint8_t* record) {
    BufferBlobs found;
    TBlobFile* blobs = Blobs();
    if (!blobs) return found;
    const uint16_t count = logical ? t_.LogicalFieldCount() : t_.FieldCount();
    for (uint16_t n = 1; n <= count; ++n) {
      const FieldDescriptor& field = t_.GetFieldDesc(logical, n);
      if (field.type != fcBlob) continue;
      const int32_t value = le::GetI32(record + field.offset + 1);
      if (value >= 0) continue;
      TBlobBuffer* blob = value == INT32_MIN ? nullptr : blobs->GetBlobBuffer(-value);
      if (!blob) blobs->Raise(ec::InvalidBlobHandle);
      found.push_back({n, blob});
    }
    return found;
  }

  // A BLOB offset (not a handle) in the buffer must be the one the record
  // holds already (stored: the record before this write; null for a new
  // one): another's would make two records share a chain (9998).
  void CheckBlobOffsets(bool logical, const uint8_t* record, const uint8_t* stored) {
    if (!Blobs()) return;
    const uint16_t count = logical ? t_.LogicalFieldCount() : t_.FieldCount();
    for (uint16_t n = 1; n <= count; ++n) {
      const FieldDescriptor& field = t_.GetFieldDesc(logical, n);
      if (field.type != fcBlob || field.calculated) continue;
      const int32_t value = le::GetI32(record + field.offset + 1);
      if (value <= 0) continue;
      if (!stored || le::GetI32(stored + field.offset + 1) != value)
        RaiseEngineError(ec::InvalidBlobOffset, t_.fileName_, field.name);
    }
  }

  // From here on every change is undone unless Commit is reached.
  void StartChanges() {
    header_ = t_.header_;
    t_.indexFile_->BeginWrite();
    inScope_ = true;
    if (TBlobFile* blobs = Blobs()) {
      blobs->BeginWrite();
      blobScope_ = true;
    }
    changing_ = true;
  }

  // Remembers a record before this write changes it. A clean record of a
  // shared table holds what the file holds (read in full under this write's
  // locks or written by the last flush): its disk image spares the flush
  // reading it back.
  void Touch(TRecord* record, bool appended) {
    const size_t at = images_->size();
    images_->insert(images_->end(), record->GetBuffer(), record->GetBuffer() + record->BufferSize());
    touched_.push_back({record->RecordNumber(), appended, record->Modified(), at, record->BufferSize()});
    if (appended || record->Modified()) return;
    if (t_.NeedsNoLocks()) {
      // An exclusive table's journal keeps the clean record now rather than
      // read it back when the record is written.
      if (t_.journal_.Armed()) {
        // Its disk image goes for a moment behind the images of this write.
        const size_t mark = images_->size();
        images_->resize(mark + t_.RecordSize());
        record->SaveToDiskImage(images_->data() + mark);
        t_.journal_.KeepClean(t_, t_.RecordPosition(record->RecordNumber()), images_->data() + mark, t_.RecordSize());
        images_->resize(mark);
      }
      return;
    }
    for (const KnownRecordImage& k : onDisk_)
      if (k.recordNumber == record->RecordNumber()) return;  // the first image counts
    KnownRecordImage known{record->RecordNumber(), std::vector<uint8_t>(t_.RecordSize())};
    record->SaveToDiskImage(known.image.data());
    onDisk_.push_back(std::move(known));
  }

  // Flushes a shared table's changes with what this write knows of the file.
  void Flush() { t_.Flush(onDisk_); }

  // Remembers an open BLOB's state before a save changes it.
  void TouchBlob(TBlobBuffer* blob) {
    blobStates_.push_back({blob->Handle(), blob->FirstBlock(), blob->RecordNumber(), blob->Modified()});
  }

  // Where the cursor lands after the write; appended: the record is a new
  // physical record, the only change the bitmaps need.
  void SetLanding(uint32_t recordNumber, bool appended = false) {
    landing_ = recordNumber;
    appended_ = appended ? recordNumber : 0;
  }

  void Commit() {
    if (inScope_) t_.indexFile_->CommitWrite();
    inScope_ = false;
    TBlobFile* blobs = Blobs();
    if (blobScope_ && blobs) blobs->CommitWrite();
    blobScope_ = false;
    changing_ = false;
    if (t_.NeedsNoLocks()) {
      t_.indexFile_->TrimPageCache();
      // An exclusive table's changes stay cached, but the block cache keeps
      // its bound once the write is whole.
      if (blobs && blobs->BlockCacheCount() > blobs->BlockCacheCapacity()) {
        blobs->FlushBlocks();
        blobs->TrimBlockCache();
      }
    }
  }

  // The closing steps of a completed write.
  void Finish() { Close(true); }

 private:
  // A touched record; its bytes at offset in images_.
  struct TouchedRecord {
    uint32_t number = 0;
    bool appended = false;
    bool modified = false;
    size_t offset = 0;
    size_t size = 0;
  };
  struct BlobState {
    int32_t handle = 0;
    uint32_t firstBlock = 0;
    uint32_t recordNumber = 0;
    bool modified = false;
  };

  TBlobFile* Blobs() const {
    return t_.HasBlobFields() && t_.blobFile_ && t_.blobFile_->IsOpen() ? t_.blobFile_.get() : nullptr;
  }

  // Puts records, pages, blocks and headers back as they were before the
  // first change. A shared table's files still hold that state (a failed
  // flush restores them itself): its caches are dropped and its headers read
  // again. An exclusive table's caches get their before-images back.
  void RollBack() noexcept {
    TIndexFile& index = *t_.indexFile_;
    TBlobFile* blobs = Blobs();
    Quietly([&] { index.RollBackWrite(); });
    inScope_ = false;
    if (blobs && blobScope_) Quietly([&] { blobs->RollBackWrite(); });
    blobScope_ = false;
    for (size_t i = blobStates_.size(); i-- > 0;) {
      if (!blobs) break;
      const BlobState* it = &blobStates_[i];
      if (TBlobBuffer* blob = blobs->GetBlobBuffer(it->handle)) {
        blob->SetFirstBlock(it->firstBlock);
        blob->SetRecordNumber(it->recordNumber);
        blob->SetModified(it->modified);
      }
    }
    if (!t_.NeedsNoLocks()) {
      t_.headersReadAt_.reset();
      t_.DropCache();
      // The file holds the header this write started from (a failed flush
      // puts it back): it stands when the header cannot be read again.
      try {
        t_.ReadHeader();
      } catch (...) {
        t_.header_ = header_;
      }
      index.ClearPageCache();
      Quietly([&] { index.ReadHeader(); });
      if (blobs) {
        blobs->ClearBlockCache();
        Quietly([&] { blobs->ReadHeader(); });
      }
    } else {
      for (size_t i = touched_.size(); i-- > 0;) {
        const TouchedRecord* it = &touched_[i];
        TRecord* record = t_.cache_.Find(it->number);
        if (!record) continue;
        if (it->appended) {
          t_.cache_.Erase(record);
          continue;
        }
        std::memcpy(record->GetBuffer(), images_->data() + it->offset, std::min(it->size, record->BufferSize()));
        record->SetCalculatedFieldsCurrent(false);
        if (it->modified)
          record->SetModified();
        else
          record->MarkClean();
      }
      t_.header_ = header_;
    }
    changing_ = false;
  }

  // Selects the saved index again and places the cursor on recordNumber, or
  // on the nearest visible record when it is gone.
  void RestoreCursor(uint32_t recordNumber, uint32_t appended) {
    TIndexFile& index = *t_.indexFile_;
    index.SelectIndex(savedSlot_);
    TRecord* record = nullptr;
    if (recordNumber != 0 && recordNumber < t_.header_.nextRecordNumber)
      record = t_.GetRecord(recordNumber, 1, rdForward);
    t_.SetCurrentRecord(record);
    t_.ResetCursorAfterAppend(appended);
    t_.ResyncCursor();
    t_.SetCurrentRecord(t_.GetRecord(index.GetRecordNumber(), 1, rdForward));
  }

  void Close(bool completed) noexcept {
    if (closed_) return;
    closed_ = true;
    if (changing_) RollBack();
    // After a completed write, whose result stands, a cursor that cannot be
    // placed is left without a current record.
    try {
      RestoreCursor(completed ? landing_ : savedNumber_, completed ? appended_ : 0);
    } catch (...) {
      t_.SetCurrentRecord(nullptr);
    }
    // A refused unlock is asked once more. A lock that still stays is noted
    // as held by its routine and settled by the next lock call; it never
    // turns a completed write into a failure that the caller would retry.
    auto unlock = [](auto&& body) {
      for (int attempt = 0; attempt < 2; ++attempt) {
        try {
          body();
          return;
        } catch (...) {
        }
      }
    };
    // The journal goes before the write locks: one left behind them would
    // let the next reader undo a finished write.
    if (!t_.NeedsNoLocks() && images_ == &t_.writeImages_) Quietly([&] { t_.journal_.Finish(); });
    if (lockedRecord_ != 0) unlock([&] { t_.UnlockRecord(lockedRecord_); });
    if (tookBlobs_) unlock([&] { t_.blobFile_->WriteUnlock(); });
    if (tookIndex_) unlock([&] { t_.indexFile_->WriteUnlock(); });
    if (tookHeader_) unlock([&] { t_.UnlockHeader(); });
  }

  TDataFile& t_;
  bool headerLock_;
  bool tookHeader_ = false, tookIndex_ = false, tookBlobs_ = false;
  uint32_t lockedRecord_ = 0;
  uint32_t savedNumber_ = 0;
  uint32_t savedId_ = 0;
  uint8_t savedSlot_ = 0;
  uint32_t landing_ = 0;
  uint32_t appended_ = 0;
  bool closed_ = false;
  bool changing_ = false;
  bool inScope_ = false;
  DataHeader header_;
  std::vector<uint8_t> ownImages_;  // when an outer write holds the table's
  std::vector<uint8_t>* images_ = &ownImages_;
  SmallList<TouchedRecord, 2> touched_;
  std::vector<KnownRecordImage> onDisk_;  // clean records as first touched
  SmallList<BlobState, 4> blobStates_;
  bool blobScope_ = false;
};

namespace {

// Saves the buffer's modified BLOBs as the chains of recordNumber and stores
// every one of its BLOBs' first-block offsets into target.
template <typename Write>
void SaveBufferBlobs(TDataFile& table, Write& write, const BufferBlobs& blobs, uint32_t recordNumber,
                     bool logical, uint8_t* target) {
  for (size_t i = 0; i < blobs.size(); ++i) {
    write.TouchBlob(blobs[i].blob);
    blobs[i].blob->SetRecordNumber(recordNumber);
  }
  for (size_t i = 0; i < blobs.size(); ++i) {
    TBlobBuffer* blob = blobs[i].blob;
    if (!blob->Modified()) continue;
    if (blob->Size() > 0)
      blob->Save();
    else
      blob->FreeChain();
  }
  for (size_t i = 0; i < blobs.size(); ++i)
    table.StoreBlobPointer(logical, blobs[i].fieldNumber, target, blobs[i].blob->FirstBlock());
}

}  // namespace

void TDataFile::InsertRecord(uint8_t* record) {
  if (readOnly_) Raise(ec::AccessDenied);
  RecordWrite write(*this, true);
  write.Begin();
  TIndexFile& index = *indexFile_;
  const uint32_t recordNumber = NextRecordNumber();
  write.LockRecord(recordNumber);
  // Every key is built in full (its index's key length) before it is used.
  std::array<uint8_t, kKeyBufferSize> newKey, oldKey;
  CheckFiniteValues(record, nullptr);
  ValidateRecord(record);
  if (!Restructuring) SetRecordIDOf(header_.lastRecordId + 1, record);
  const BufferBlobs blobs = write.BlobsOf(true, record);
  write.CheckBlobOffsets(true, record, nullptr);

  // Every check before the first change. Each index's key is built once:
  // the key checked is the key inserted.
  const int lastSlot = index.GetIndexCount();
  std::array<size_t, 256> keyAt;  // by slot (a uint8_t), each set before use
  insertKeys_.clear();
  for (int slot = 0; slot <= lastSlot; ++slot) {
    index.SelectIndex(static_cast<uint8_t>(slot));
    keyAt[static_cast<size_t>(slot)] = insertKeys_.size();
    // As long as BuildKey writes: the stored descriptor's key length.
    insertKeys_.resize(insertKeys_.size() + index.Header().slots[static_cast<size_t>(slot)].keyLength);
    uint8_t* key = insertKeys_.data() + keyAt[static_cast<size_t>(slot)];
    BuildKey(static_cast<uint8_t>(slot), record, key, record);
    if (!SkipUniqueChecks) index.CheckUniqueKey(key);
  }
  const bool reuse = header_.freeHead != 0;
  if (reuse) {
    TRecord* head = GetRecord(recordNumber, 1, rdForward);
    index.SelectIndex(kDeletedSlot);
    BuildDeletedKey(head->GetBuffer(), oldKey.data(), head->GetBuffer());
    if (!index.KeyExists(oldKey.data())) index.Raise(ec::KeyNotFound);
  }

  write.StartChanges();
  for (int slot = 0; slot <= lastSlot; ++slot) {
    index.SelectIndex(static_cast<uint8_t>(slot));
    index.InsertKey(insertKeys_.data() + keyAt[static_cast<size_t>(slot)], recordNumber);
  }
  TRecord* row = AllocateRecord();
  {
    Pinned<TRecord> pin(row);
    write.Touch(row, !reuse);
    if (reuse) BuildDeletedKey(row->GetBuffer(), oldKey.data(), row->GetBuffer());
    row->InitNew();
    row->CopyUserData(record);
    if (Restructuring) row->SetRecordID(GetRecordIDOf(record));
    index.SelectIndex(kDeletedSlot);
    BuildDeletedKey(row->GetBuffer(), newKey.data(), row->GetBuffer());
    if (reuse)
      index.UpdateKey(oldKey.data(), newKey.data(), row->RecordNumber());
    else
      index.InsertKey(newKey.data(), row->RecordNumber());
    index.CountRecords();
    SaveBufferBlobs(*this, write, blobs, row->RecordNumber(), true, row->GetBuffer());
  }
  SetCurrentRecord(row);
  if (!NeedsNoLocks()) write.Flush();
  write.Commit();
  write.SetLanding(row->RecordNumber(), !reuse);
  write.Finish();
}

void TDataFile::ModifyRecord(uint8_t* record, bool unlockAfter) {
  if (readOnly_) Raise(ec::AccessDenied);
  TRecord* before = CurrentRecord();
  if (!before) Raise(ec::RecordNotFound);
  const uint32_t recordNumber = before->RecordNumber();
  // Only the holder of the record's lock may change it.
  if (!NeedsNoLocks() && !tableLocked_ &&
      std::find(lockedRecords_.begin(), lockedRecords_.end(), recordNumber) == lockedRecords_.end())
    Raise(ec::RecordNotFound);
  RecordWrite write(*this, false);
  write.Begin();
  TIndexFile& index = *indexFile_;
  TRecord* current = write.CurrentStillThere();
  // Every key is built in full (its index's key length) before it is used.
  std::array<uint8_t, kKeyBufferSize> newKey, oldKey;
  CheckFiniteValues(record, current->GetBuffer());
  ValidateRecord(record);
  SetRecordIDOf(current->GetRecordID(), record);
  const BufferBlobs blobs = write.BlobsOf(true, record);
  write.CheckBlobOffsets(true, record, current->GetBuffer());

  const int lastSlot = index.GetIndexCount();
  std::array<bool, 256> changed{};  // by slot (a uint8_t)
  for (int slot = 0; slot <= lastSlot; ++slot) {
    index.SelectIndex(static_cast<uint8_t>(slot));
    BuildKey(static_cast<uint8_t>(slot), record, newKey.data(), current->GetBuffer());
    BuildKey(static_cast<uint8_t>(slot), current->GetBuffer(), oldKey.data(), current->GetBuffer());
    if (std::memcmp(oldKey.data(), newKey.data(), index.KeyLength()) == 0) continue;
    changed[static_cast<size_t>(slot)] = true;
    if (!SkipUniqueChecks) index.CheckUniqueKey(newKey.data());
    if (!index.KeyExists(oldKey.data())) index.Raise(ec::KeyNotFound);
  }

  write.StartChanges();
  for (int slot = 0; slot <= lastSlot; ++slot) {
    if (!changed[static_cast<size_t>(slot)]) continue;
    index.SelectIndex(static_cast<uint8_t>(slot));
    BuildKey(static_cast<uint8_t>(slot), record, newKey.data(), current->GetBuffer());
    BuildKey(static_cast<uint8_t>(slot), current->GetBuffer(), oldKey.data(), current->GetBuffer());
    index.UpdateKey(oldKey.data(), newKey.data(), recordNumber);
  }
  index.CountRecords();
  {
    Pinned<TRecord> pin(current);
    write.Touch(current, false);
    current->CopyUserData(record);
    SaveBufferBlobs(*this, write, blobs, recordNumber, true, current->GetBuffer());
  }
  if (!NeedsNoLocks()) write.Flush();
  write.Commit();
  write.SetLanding(recordNumber);
  // Not a closing step: a failed write keeps the record locked. A refused
  // unlock is asked once more; one refused twice is raised, the record
  // staying locked (and listed) until the edit is cancelled.
  std::exception_ptr unlockFailure;
  for (int attempt = 0; unlockAfter && attempt < 2; ++attempt) {
    try {
      UnlockRecord(recordNumber);
      unlockFailure = nullptr;
      break;
    } catch (...) {
      unlockFailure = std::current_exception();
    }
  }
  write.Finish();
  if (unlockFailure) std::rethrow_exception(unlockFailure);
}

void TDataFile::DeleteRecord() {
  if (readOnly_) Raise(ec::AccessDenied);
  if (!CurrentRecord()) Raise(ec::RecordNotFound);
  RecordWrite write(*this, true);
  write.Begin();
  TIndexFile& index = *indexFile_;
  TRecord* current = write.CurrentStillThere();
  const uint32_t recordNumber = current->RecordNumber();
  write.LockRecord(recordNumber);
  // Every key is built in full (its index's key length) before it is used.
  std::array<uint8_t, kKeyBufferSize> newKey, oldKey;

  // Every key must be there before the first one goes.
  const int lastSlot = index.GetIndexCount();
  for (int slot = 0; slot <= lastSlot; ++slot) {
    index.SelectIndex(static_cast<uint8_t>(slot));
    BuildKey(static_cast<uint8_t>(slot), current->GetBuffer(), oldKey.data(), current->GetBuffer());
    if (!index.KeyExists(oldKey.data())) index.Raise(ec::KeyNotFound);
  }
  index.SelectIndex(kDeletedSlot);
  BuildDeletedKey(current->GetBuffer(), oldKey.data(), current->GetBuffer());
  if (!index.KeyExists(oldKey.data())) index.Raise(ec::KeyNotFound);
  // The record's BLOB chains, freed as this record's.
  SmallList<uint16_t, 4> chains;
  if (HasBlobFields() && blobFile_->IsOpen()) {
    for (uint16_t n = 1; n <= FieldCount(); ++n) {
      const FieldDescriptor& field = GetFieldDesc(false, n);
      if (field.type == fcBlob && le::GetI32(current->GetBuffer() + field.offset + 1) > 0) chains.push_back(n);
    }
  }

  write.StartChanges();
  {
    Pinned<TRecord> pin(current);
    write.Touch(current, false);
    for (int slot = 0; slot <= lastSlot; ++slot) {
      index.SelectIndex(static_cast<uint8_t>(slot));
      BuildKey(static_cast<uint8_t>(slot), current->GetBuffer(), oldKey.data(), current->GetBuffer());
      index.DeleteKey(oldKey.data());
    }
    index.SelectIndex(kDeletedSlot);
    BuildDeletedKey(current->GetBuffer(), oldKey.data(), current->GetBuffer());
    std::memcpy(newKey.data(), oldKey.data(), kDeletedKeyLength);
    newKey[0] = 1;
    index.UpdateKey(oldKey.data(), newKey.data(), recordNumber);
    index.CountRecords();
    for (size_t i = 0; i < chains.size(); ++i) {
      const uint16_t n = chains[i];
      const FieldDescriptor& field = GetFieldDesc(false, n);
      uint32_t first = le::GetU32(current->GetBuffer() + field.offset + 1);
      blobFile_->FreeBlob(first, recordNumber);
      StoreBlobPointer(false, n, current->GetBuffer(), 0);
    }
    FreeRecord(current);
  }
  if (!NeedsNoLocks()) write.Flush();
  write.Commit();
  write.SetLanding(recordNumber);
  write.Finish();
}
