// The table lock, the read brackets of the index and BLOB files, and the one
// refresh that brings a cursor up to other cursors' changes.
#include <algorithm>
#include <cerrno>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/scope_guards.h"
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
  // Every flush writes the headers of all three files, so their counters
  // move together: the index counter as it stood when this cursor last had
  // all three headers means that none of them changed.
  const bool lookAtIndex = indexFile_->IsOpen() && !indexFile_->HeaderCurrent();
  const uint32_t indexCounter = lookAtIndex ? indexFile_->ReadChangeCounter() : 0;
  const bool unchanged = lookAtIndex && headersReadAt_ == indexCounter;
  if (!unchanged) {
    headersReadAt_.reset();
    // Data file first: the bitmaps and the cursor reset below are sized from
    // the current record count.
    CheckForChanges();
    if (lookAtIndex)
      indexFile_->CheckForChanges(indexCounter);
    else
      indexFile_->CheckForChanges();
  }
  SetCurrentRecord(GetRecord(indexFile_->GetRecordNumber(), 1, rdForward));
  if (unchanged) return;
  if (HasBlobFields() && blobFile_->IsOpen()) blobFile_->CheckForChanges();
  if (lookAtIndex) headersReadAt_ = indexCounter;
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

// The read lock of file for a bracket of depth, then refresh; the header is
// current until the lock goes. With lookForJournal a journal seen under the
// lock is a dead writer's (writers hold the index write lock while theirs
// exists): it is put back under the write locks, the read lock let go
// meanwhile. A failure lets the lock go and ends every bracket.
template <typename File, typename RefreshStep>
void TDataFile::TakeReadLock(File& file, int& depth, bool& taken, bool lookForJournal, RefreshStep refresh) {
  try {
    file.ReadLock();
    taken = true;
    while (lookForJournal && HotJournal()) {
      taken = false;
      file.ReadUnlock();
      RecoverUnderWriteLocks();
      file.ReadLock();
      taken = true;
    }
    refresh();
  } catch (...) {
    if (taken) {
      taken = false;
      Quietly([&file] { file.ReadUnlock(); });
    }
    depth = 0;
    throw;
  }
  file.SetHeaderCurrent(true);
}

namespace {

// Ends one of nested read brackets on file; the last lets its lock go.
template <typename File>
void EndReadLock(File& file, int& depth, bool& taken) {
  if (depth == 0) return;
  if (--depth > 0) return;
  if (!taken) return;
  taken = false;
  file.ReadUnlock();
}

}  // namespace

void TDataFile::BeginRead() {
  if (readDepth_++ > 0) return;
  readLockTaken_ = false;
  // A write of this cursor holds the index write lock and keeps the header
  // current: its reads need no read lock.
  if (NeedsNoLocks() || tableLocked_ || indexFile_->HeaderCurrent()) return;
  TakeReadLock(*indexFile_, readDepth_, readLockTaken_, true, [this] { RefreshCursor(); });
}

void TDataFile::EndRead() { EndReadLock(*indexFile_, readDepth_, readLockTaken_); }

void TDataFile::BeginBlobRead() {
  if (blobReadDepth_++ > 0) return;
  blobReadLockTaken_ = false;
  if (NeedsNoLocks() || tableLocked_ || blobFile_->HeaderCurrent()) return;
  // Under an index read bracket no writer can have begun since its look.
  TakeReadLock(*blobFile_, blobReadDepth_, blobReadLockTaken_, readDepth_ == 0,
               [this] { blobFile_->CheckForChanges(); });
}

void TDataFile::EndBlobRead() { EndReadLock(*blobFile_, blobReadDepth_, blobReadLockTaken_); }
