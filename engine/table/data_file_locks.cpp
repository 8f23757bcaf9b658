// Record and table locks: one byte per record below the header lock byte.
#include <algorithm>
#include <cerrno>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "platform/tick.h"

namespace {
int64_t RecordLockOffset(uint32_t recordNumber) { return kHeaderLockOffset - int64_t{recordNumber}; }
}  // namespace

void TDataFile::LockRecord(uint32_t recordNumber) {
  if (NeedsNoLocks() || tableLocked_) return;
  if (recordNumber == 0 && CurrentRecord()) recordNumber = CurrentRecord()->RecordNumber();
  // Record 0 would be the header lock byte; beyond the table lock a record
  // lock would not be kept out by it.
  if (recordNumber == 0 || recordNumber > kTableLockLength) Raise(ec::RecordNotFound);
  // A lock this cursor holds already is not asked for again.
  if (std::find(lockedRecords_.begin(), lockedRecords_.end(), recordNumber) != lockedRecords_.end()) {
    nestedRecordLocks_.push_back(recordNumber);
    return;
  }
  // A plain int: a retry count of 255 ends after 255 retries.
  for (int attempt = 0;;) {
    if (LockBytes(RecordLockOffset(recordNumber), 1, true)) break;
    if (errno == EDEADLK || ++attempt > LockRetryCount) Raise(ec::RecordLocked);
    platform::Sleep(LockWaitTime);
  }
  AddLockedRecord(recordNumber);
}

void TDataFile::UnlockRecord(uint32_t recordNumber) {
  if (NeedsNoLocks() || tableLocked_) return;
  if (recordNumber == 0 && CurrentRecord()) recordNumber = CurrentRecord()->RecordNumber();
  if (recordNumber == 0) Raise(ec::RecordNotFound);
  // The matching unlock of a lock asked for again releases nothing.
  auto nested = std::find(nestedRecordLocks_.begin(), nestedRecordLocks_.end(), recordNumber);
  if (nested != nestedRecordLocks_.end()) {
    nestedRecordLocks_.erase(nested);
    return;
  }
  if (!LockBytes(RecordLockOffset(recordNumber), 1, false)) Raise(ec::CannotUnlock);
  RemoveLockedRecord(recordNumber);
}

void TDataFile::UnlockTable() {
  if (!tableLocked_ || NeedsNoLocks()) return;
  if (!LockBytes(kTableLockOffset, kTableLockLength, false)) Raise(ec::CannotUnlock);
  tableLocked_ = false;
}
