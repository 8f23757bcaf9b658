// The table cursor: first, last, position, the record readers, counts.
#include <algorithm>
#include <cstring>

#include "engine/table/data_file.h"
#include "engine/table/data_file_cursor.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/table/record_bitmap.h"

TRecord* MakeCursorRecordCurrent(TDataFile& table, bool readAhead, TReadDirection direction) {
  table.CheckForChanges();
  TIndexFile& index = *table.IndexFile();
  const uint32_t number = index.GetRecordNumber();
  uint32_t count = 1;
  if (readAhead && number != 0) {
    const int limit = static_cast<int>(std::max<uint32_t>(table.ReadAheadLimit(), 1));
    count = static_cast<uint32_t>(
        std::max(index.CountSequentialRecords(limit, direction == rdForward ? 1 : -1), 1));
  }
  TRecord* record = table.GetRecord(number, count, direction);
  table.SetCurrentRecord(record);
  return record;
}

void ResyncCursorRecord(TDataFile& table) {
  table.ResetCursor();
  table.ResyncCursor();
  MakeCursorRecordCurrent(table, false, rdForward);
}

bool SeekCursorRecord(TDataFile& table, uint32_t number, const uint8_t* record) {
  TIndexFile& index = *table.IndexFile();
  if (number == 0 || !record) return false;
  if (index.SelectedSlot() == kPhysicalOrder) {
    const RecordBitmap& shown = index.CursorBitmap();
    if (!TestRecordBit(number, shown.Data(), shown.Size()) || !index.CallbackAccepts(number))
      return false;
    index.First();  // clears BOF and EOF
    index.SetPhysicalPosition(number);
    index.ResyncPhysical();
    return true;
  }
  std::vector<uint8_t> key(kPageEntryBytes, 0);
  table.BuildKey(index.SelectedSlot(), record, key.data(), record);
  if (!index.FindKey(key.data(), false)) return false;
  if (index.GetRecordNumber() == number) return true;
  // Another record carries that key now: back to where the cursor stood.
  table.ResyncCursor();
  return false;
}

void CopyCurrentRecord(TDataFile& table, uint8_t* buffer) {
  const TRecord* current = table.CurrentRecord();
  if (!buffer || !current) return;
  std::memcpy(buffer, current->GetBuffer(),
              std::min<size_t>(current->BufferSize(), static_cast<size_t>(table.LogicalRecordSize())));
}

void TDataFile::First() {
  ReadBracket<TDataFile> read(*this);
  indexFile_->First();
  indexFile_->MoveBy(-1);
  MakeCursorRecordCurrent(*this, true, rdForward);
}

void TDataFile::Last() {
  ReadBracket<TDataFile> read(*this);
  indexFile_->Last();
  indexFile_->MoveBy(1);
  MakeCursorRecordCurrent(*this, true, rdBackward);
}

void TDataFile::GotoPosition(int32_t n) {
  ReadBracket<TDataFile> read(*this);
  if (indexFile_->SelectedSlot() == kPhysicalOrder) {
    // Positions are physical record numbers here.
    const uint32_t highest = GetPhysicalRecordCount();
    if (n < 1) {
      indexFile_->First();
      indexFile_->MoveBy(-1);
    } else if (static_cast<uint32_t>(n) > highest) {
      indexFile_->Last();
      indexFile_->MoveBy(1);
    } else {
      indexFile_->First();
      indexFile_->SetPhysicalPosition(static_cast<uint32_t>(n));
      indexFile_->ResyncPhysical();
    }
  } else {
    indexFile_->GotoPosition(n);
  }
  MakeCursorRecordCurrent(*this, false, rdForward);
}

EngineErrorCode TDataFile::GetCurrentRecord(uint8_t* buffer, bool lock) {
  // The record this cursor stood on, before the bracket's refresh can move
  // the cursor off it.
  const TRecord* before = CurrentRecord();
  uint32_t stoodOn = before ? before->RecordNumber() : 0;
  uint32_t stoodId = before ? before->GetRecordID() : 0;
  uint32_t target = 0;
  {
    ReadBracket<TDataFile> read(*this);
    CheckForChanges();
    if (indexFile_->Bof() || indexFile_->Eof()) {
      if (buffer) InitRecord(buffer);
      return indexFile_->Bof() ? ec::BeginningOfFile : ec::EndOfFile;
    }
    const uint32_t number = indexFile_->GetRecordNumber();
    if (!lock) {
      SetCurrentRecord(GetRecord(number, 1, rdForward));
      CopyCurrentRecord(*this, buffer);
      return ec::None;
    }
    target = stoodOn != 0 ? stoodOn : number;
    if (stoodOn == 0) {
      // Remember the row itself: it is checked again once the lock is held.
      const TRecord* row = GetRecord(number, 1, rdForward);
      if (row) {
        stoodOn = number;
        stoodId = row->GetRecordID();
      }
    }
  }
  // The record lock is waited for outside the read bracket: its holder
  // needs the index write lock to post the change it is making.
  LockRecord(target);
  // The lock is given back when a step below fails.
  QuietClose unlock([this, target] { UnlockRecord(target); });
  ReadBracket<TDataFile> read(*this);
  // A write that ended before the lock was granted is seen now.
  CheckForChanges();
  TRecord* record = GetRecord(target, 1, rdForward);
  bool gone = record == nullptr;
  if (!gone && stoodOn != 0) {
    gone = record->IsDeleted() || record->GetRecordID() != stoodId ||
           (indexFile_->GetRecordNumber() != target &&
            !SeekCursorRecord(*this, target, record->GetBuffer()));
  }
  if (gone) {
    unlock.Close();
    MakeCursorRecordCurrent(*this, false, rdForward);
    return ec::RecordNotFound;
  }
  SetCurrentRecord(record);
  CopyCurrentRecord(*this, buffer);
  unlock.Dismiss();
  return ec::None;
}

namespace {

// The record after (forward) or before the cursor's, from the end it stands
// before onto the first or last; past the end the buffer gets an empty record.
EngineErrorCode StepToRecord(TDataFile& table, uint8_t* buffer, bool forward) {
  ReadBracket<TDataFile> read(table);
  TIndexFile& index = *table.IndexFile();
  if (forward ? index.Bof() : index.Eof()) {
    forward ? index.First() : index.Last();
  } else {
    index.MoveBy(forward ? 1 : -1);
  }
  if (forward ? index.Eof() : index.Bof()) {
    if (buffer) table.InitRecord(buffer);
    return forward ? ec::EndOfFile : ec::BeginningOfFile;
  }
  MakeCursorRecordCurrent(table, true, forward ? rdForward : rdBackward);
  CopyCurrentRecord(table, buffer);
  return ec::None;
}

}  // namespace

EngineErrorCode TDataFile::GetNextRecord(uint8_t* buffer) { return StepToRecord(*this, buffer, true); }

EngineErrorCode TDataFile::GetPriorRecord(uint8_t* buffer) { return StepToRecord(*this, buffer, false); }

int32_t TDataFile::GetRecordCount() const { return indexFile_->GetRecordCount(); }

int32_t TDataFile::GetSequenceNumber() const { return indexFile_->GetPosition(); }

const uint8_t* TDataFile::GetCurrentRecordBuffer() const {
  const TRecord* current = CurrentRecord();
  return current ? current->GetBuffer() : nullptr;
}

void TDataFile::SetTemporary(bool value) {
  if (open_) Raise(ec::AlreadyInUse);
  Temporary = value;
}
