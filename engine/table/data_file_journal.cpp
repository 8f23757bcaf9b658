// The table's side of the rollback journal: the look for a journal left by a
// dead writer under a lock that writers hold while theirs exists (a read
// lock's only when a change counter moved: see TakeReadLock), playback under
// the write locks, and the look of an open before any header is read.
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/blob/blob_file.h"
#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"
#include "engine/index/index_file.h"
#include "engine/region_locks.h"
#include "engine/varnel_engine_error.h"
#include "engine/table/data_file.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

// The change counter at offset 0 of a file; the index and BLOB files of an
// encrypted table keep it enciphered.
uint32_t ReadCounter(TFileHandler& file, bool enciphered) {
  uint8_t bytes[4] = {};
  if (file.ReadAt(0, bytes, 4) < 4) return 0;
  if (enciphered) DecryptBuffer(bytes, 4, RecordKeyPair);
  return le::GetU32(bytes);
}

void WriteCounter(TFileHandler& file, bool enciphered, uint32_t counter) {
  uint8_t bytes[4];
  le::PutU32(bytes, counter);
  if (enciphered) EncryptBuffer(bytes, 4, RecordKeyPair);
  file.RecoveryWrite(0, bytes, 4);
}

bool Encrypted(TFileHandler& data) {
  std::array<uint8_t, kDataHeaderSize> image{};
  if (data.ReadAt(0, image.data(), kDataHeaderSize) < kDataHeaderSize) return false;
  return DecodeDataHeader(image.data()).encrypted != 0;
}

}  // namespace

void TDataFile::PlayBackJournal(const TRollbackJournal::Files& files) {
  const std::string& path = journal_.Path();
  headersReadAt_.reset();
  std::array<uint32_t, TRollbackJournal::kSlotCount> torn{};
  const bool encryptedBefore = files[0] && Encrypted(*files[0]);
  for (size_t s = 0; s < files.size(); ++s)
    if (files[s]) torn[s] = ReadCounter(*files[s], s > 0 && encryptedBefore);
  const bool durable = GetDurability() == drFull;
  if (TRollbackJournal::PlayBack(path, files)) {
    const bool encrypted = files[0] && Encrypted(*files[0]);
    for (size_t s = 0; s < files.size(); ++s) {
      if (!files[s] || files[s]->DiskSize() < 4) continue;
      const uint32_t journalled = ReadCounter(*files[s], s > 0 && encrypted);
      WriteCounter(*files[s], s > 0 && encrypted, std::max(journalled, torn[s]) + 1);
    }
    // Put back for good before the journal goes.
    if (durable)
      for (TFileHandler* file : files)
        if (file) file->Flush();
  }
  // Cut to nothing, not removed: other writers keep it open.
  platform::File journal;
  if (journal.Open(path, true, false) == 0 && (journal.Truncate(0) != 0 || (durable && journal.DataSync() != 0)))
    RaiseEngineError(ec::WriteError, path);
}

TRollbackJournal::Files TDataFile::JournalFiles() {
  return {this, indexFile_->IsOpen() ? indexFile_.get() : nullptr, blobFile_->IsOpen() ? blobFile_.get() : nullptr};
}

void TDataFile::RecoverUnderWriteLocks() {
  TBlobFile* blobs = HasBlobFields() && blobFile_->IsOpen() ? blobFile_.get() : nullptr;
  indexFile_->WriteLock();
  struct Release {
    TDataFile& t;
    TBlobFile* blobs;
    bool blobLocked = false;
    ~Release() {
      try {
        if (blobLocked) blobs->WriteUnlock();
      } catch (...) {
      }
      try {
        t.IndexFile()->WriteUnlock();
      } catch (...) {
      }
    }
  } release{*this, blobs};
  if (blobs) {
    blobs->WriteLock();
    release.blobLocked = true;
  }
  // Another process may have played it back meanwhile.
  if (journal_.Present()) PlayBackJournal(JournalFiles());
}

void TDataFile::AttachJournal() {
  journal_.Attach(TRollbackJournal::kDataSlot, this);
  journal_.Attach(TRollbackJournal::kIndexSlot, indexFile_.get());
  journal_.Attach(TRollbackJournal::kBlobSlot, blobFile_.get());
  journal_.SetArmed(!inMemory_ && !readOnly_);
}

// The index file's read lock over an open's header reads, on the table's
// own index handle, opened here ahead of its header (whose read comes later
// under the same lock), and one look at the journal. A journal found under
// it belongs to a dead writer: it is played back under the index and BLOB
// write locks, and the read lock taken again. An exclusive open is alone
// and takes no lock; a table read-only on disk cannot be put back and is
// refused.
class TDataFile::OpenLook {
 public:
  explicit OpenLook(TDataFile& table) : t_(table) {
    if (t_.inMemory_) return;
    if (t_.readOnlyOnDisk_) {
      if (t_.journal_.Present()) RaiseEngineError(ec::AccessDenied, t_.journal_.Path());
      return;
    }
    if (t_.exclusive_) {
      if (!t_.journal_.Present()) return;
      OpenPeer(index_, t_.indexFile_->GetFullFileName(t_.fileName_));
      OpenPeer(blob_, t_.blobFile_->GetFullFileName(t_.fileName_));
      t_.PlayBackJournal(Files(index_.IsOpen() ? &index_ : nullptr));
      index_.Close();
      blob_.Close();
      return;
    }
    TIndexFile& index = *t_.indexFile_;
    index.Follow(t_);
    try {
      index.TFileHandler::Open();
    } catch (const EVarnelEngineError&) {
      return;  // the index file's own open reports it
    }
    index.ReadLock();
    while (t_.journal_.Present()) {
      index.ReadUnlock();
      index.WriteLock();
      OpenPeer(blob_, t_.blobFile_->GetFullFileName(t_.fileName_));
      if (blob_.IsOpen()) blobLocks_.WriteLock();
      if (t_.journal_.Present()) t_.PlayBackJournal(Files(&index));
      if (blob_.IsOpen()) blobLocks_.WriteUnlock();
      blob_.Close();
      index.WriteUnlock();
      index.ReadLock();
    }
    // The read lock stays for the header reads; the index file's open lets
    // it go once its own header is read.
  }
  ~OpenLook() {
    try {
      if (blobLocks_.WriteLockHeld()) blobLocks_.WriteUnlock();
    } catch (...) {
    }
    blob_.Close();
    index_.Close();
  }
  OpenLook(const OpenLook&) = delete;
  OpenLook& operator=(const OpenLook&) = delete;

 private:
  void OpenPeer(TFileHandler& peer, const std::string& name) {
    peer.SetExclusive(t_.exclusive_);
    peer.SetReadOnly(t_.readOnly_);
    peer.SetFileName(name);
    if (peer.FileExists()) peer.Open();
  }
  TRollbackJournal::Files Files(TFileHandler* index) {
    return {&t_, index, blob_.IsOpen() ? &blob_ : nullptr};
  }

  TDataFile& t_;
  TFileHandler index_, blob_;  // an exclusive open's, for a playback
  TRegionLocks blobLocks_{blob_};
};

void TDataFile::OpenWithJournalLook() {
  if (!inMemory_) journal_.SetPath(platform::ChangeFileExt(file_.path(), kJournalExtension));
  OpenLook look(*this);
  OpenContents();
}
