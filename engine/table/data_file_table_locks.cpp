// The table lock, the read brackets of the index and BLOB files, and the one
// refresh that brings a cursor up to other cursors' changes.
#include <algorithm>
#include <cerrno>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "platform/tick.h"

void TDataFile::RefreshCursor() {
  // The key to come back to, taken while the current record is still the one
  // this cursor stood on.
  rememberedKey_.clear();
  if (TRecord* current = CurrentRecord()) {
    rememberedKey_.assign(GetKeyLength(), 0);
    if (indexFile_->SelectedSlot() == kPhysicalOrder) {
      const uint32_t n = current->RecordNumber();
      for (int i = 0; i < 4; ++i) rememberedKey_[i] = static_cast<uint8_t>(n >> (24 - 8 * i));
    } else {
      BuildKey(indexFile_->SelectedSlot(), current->GetBuffer(), rememberedKey_.data(),
               current->GetBuffer());
    }
  }
  struct Forget {
    std::vector<uint8_t>& key;
    ~Forget() { key.clear(); }
  } forget{rememberedKey_};
  // Data file first: the bitmaps and the cursor reset below are sized from
  // the current record count.
  CheckForChanges();
  indexFile_->CheckForChanges();
  SetCurrentRecord(GetRecord(indexFile_->GetRecordNumber(), 1, rdForward));
  if (HasBlobFields() && blobFile_->IsOpen()) blobFile_->CheckForChanges();
}

void TDataFile::LockTable() {
  if (NeedsNoLocks() || tableLocked_) return;
  // A plain int: a retry count of 255 ends after 255 retries.
  for (int attempt = 0;;) {
    if (LockBytes(kTableLockOffset, kTableLockLength, true)) break;
    // A record lock of this cursor's own in the way never goes away by waiting.
    if (errno == EDEADLK || ++attempt > LockRetryCount) Raise(ec::TableLocked);
    platform::Sleep(LockWaitTime);
  }
  try {
    // No one can write while this lock is held: a journal now is a dead writer's.
    if (HotJournal()) RecoverUnderWriteLocks();
    RefreshCursor();
  } catch (...) {
    // A lock that cannot be given back stays this cursor's, noted as held,
    // so that UnlockTable can release it and no record lock waits on it.
    if (!LockBytes(kTableLockOffset, kTableLockLength, false) &&
        !LockBytes(kTableLockOffset, kTableLockLength, false))
      tableLocked_ = true;
    throw;
  }
  tableLocked_ = true;
}

void TDataFile::BeginRead() {
  if (readDepth_++ > 0) return;
  readLockTaken_ = false;
  // A write of this cursor holds the index write lock and keeps the header
  // current: its reads need no read lock.
  if (NeedsNoLocks() || tableLocked_ || indexFile_->HeaderCurrent()) return;
  try {
    indexFile_->ReadLock();
    readLockTaken_ = true;
    // Writers hold the index write lock while their journal exists: one
    // seen now is a dead writer's, put back under the write locks.
    while (HotJournal()) {
      readLockTaken_ = false;
      indexFile_->ReadUnlock();
      RecoverUnderWriteLocks();
      indexFile_->ReadLock();
      readLockTaken_ = true;
    }
    RefreshCursor();
  } catch (...) {
    if (readLockTaken_) {
      readLockTaken_ = false;
      try {
        indexFile_->ReadUnlock();
      } catch (...) {
      }
    }
    readDepth_ = 0;
    throw;
  }
  indexFile_->SetHeaderCurrent(true);
}

void TDataFile::EndRead() {
  if (readDepth_ == 0) return;
  if (--readDepth_ > 0) return;
  if (!readLockTaken_) return;
  readLockTaken_ = false;
  indexFile_->ReadUnlock();
}

void TDataFile::BeginBlobRead() {
  if (blobReadDepth_++ > 0) return;
  blobReadLockTaken_ = false;
  if (NeedsNoLocks() || tableLocked_ || blobFile_->HeaderCurrent()) return;
  try {
    blobFile_->ReadLock();
    blobReadLockTaken_ = true;
    // Under an index read bracket no writer can have begun since its look.
    while (readDepth_ == 0 && HotJournal()) {
      blobReadLockTaken_ = false;
      blobFile_->ReadUnlock();
      RecoverUnderWriteLocks();
      blobFile_->ReadLock();
      blobReadLockTaken_ = true;
    }
    blobFile_->CheckForChanges();
  } catch (...) {
    if (blobReadLockTaken_) {
      blobReadLockTaken_ = false;
      try {
        blobFile_->ReadUnlock();
      } catch (...) {
      }
    }
    blobReadDepth_ = 0;
    throw;
  }
  blobFile_->SetHeaderCurrent(true);
}

void TDataFile::EndBlobRead() {
  if (blobReadDepth_ == 0) return;
  if (--blobReadDepth_ > 0) return;
  if (!blobReadLockTaken_) return;
  blobReadLockTaken_ = false;
  blobFile_->ReadUnlock();
}
