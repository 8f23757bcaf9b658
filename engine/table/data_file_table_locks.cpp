// The table lock, the read brackets of the index and BLOB files, and the one
// refresh that brings a cursor up to other cursors' changes.
#include <algorithm>
#include <cerrno>
#include <optional>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/scope_guards.h"
#include "platform/tick.h"

void TDataFile::RefreshCursor() { RefreshCursor(std::nullopt); }

void TDataFile::RefreshCursor(std::optional<uint32_t> indexCounterRead) {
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
  const uint32_t indexCounter =
      lookAtIndex ? (indexCounterRead ? *indexCounterRead : indexFile_->ReadChangeCounter()) : 0;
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
// current until the lock goes. A journal seen under the lock is a dead
// writer's: it is put back under the write locks, the read lock let go
// meanwhile. A failure lets the lock go and ends every bracket.
//
// When a dead writer's journal can lie there, and so when it is looked for:
//  1. A writer makes its journal only under the index file's write lock
//     (and the BLOB file's), and cuts it to nothing before it lets them go.
//     Every read-lock byte lies inside the write lock's range: while this
//     cursor holds its read lock no writer is at work, so a journal found
//     then belongs to one that died part-way (or whose failed write could
//     not be undone), and the files may hold its torn changes.
//  2. A writer changes no record, page or block that a reader can read
//     before it has moved the index and BLOB change counters: its changes
//     stay in its caches until its flush, which, once the journal holds
//     every before-image, writes those two headers first. (Only a long BLOB
//     chain reaches the file before the flush, appended past the end offset
//     of the BLOB header that readers hold: no reader reads there.)
//  3. Counters only grow, and whatever puts bytes back (a flush undoing
//     itself, a playback) puts the counters back last, once every other
//     byte is back; a playback then moves them past both values.
// So while the index counter reads what it read when this cursor last had
// the files whole (headersReadAt_: a refresh after a look, or its own
// flush), no byte the cursor can read has changed since, and whatever
// journal lies there is of no concern to it: none is looked for. Any other
// value, or no such moment (just opened, a write failed, a journal played
// back), and the journal is looked for. A BLOB bracket reasons the same
// with the BLOB counter and the header this cursor holds; inside an index
// bracket it does not look (no writer came since that bracket's lock).
// Writers look under their write locks at every write, and an open and the
// table lock at every take: they are the ones that play back a journal no
// reader needed.
template <typename File, typename MayBeHot, typename RefreshStep>
void TDataFile::TakeReadLock(File& file, int& depth, bool& taken, MayBeHot mayBeHot, RefreshStep refresh) {
  try {
    file.ReadLock();
    taken = true;
    while (mayBeHot() && HotJournal()) {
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
  std::optional<uint32_t> counter;
  auto mayBeHot = [this, &counter] {
    if (!indexFile_->IsOpen()) return true;
    counter = indexFile_->ReadChangeCounter();
    return !headersReadAt_ || *headersReadAt_ != *counter;
  };
  TakeReadLock(*indexFile_, readDepth_, readLockTaken_, mayBeHot, [this, &counter] { RefreshCursor(counter); });
}

void TDataFile::EndRead() { EndReadLock(*indexFile_, readDepth_, readLockTaken_); }

void TDataFile::BeginBlobRead() {
  if (blobReadDepth_++ > 0) return;
  blobReadLockTaken_ = false;
  if (NeedsNoLocks() || tableLocked_ || blobFile_->HeaderCurrent()) return;
  std::optional<uint32_t> counter;
  auto mayBeHot = [this, &counter] {
    // Under an index read bracket no writer can have begun since its lock.
    if (readDepth_ > 0) return false;
    counter = blobFile_->ReadChangeCounter();
    return !headersReadAt_ || *counter != blobFile_->GetChangeCounter();
  };
  TakeReadLock(*blobFile_, blobReadDepth_, blobReadLockTaken_, mayBeHot, [this, &counter] {
    if (counter)
      blobFile_->CheckForChanges(*counter);
    else
      blobFile_->CheckForChanges();
  });
}

void TDataFile::EndBlobRead() { EndReadLock(*blobFile_, blobReadDepth_, blobReadLockTaken_); }
