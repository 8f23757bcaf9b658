// Record and table locks: one byte per record below the header lock byte.
#include "engine/data_file.h"
#include "engine/engine_error.h"
#include "platform/tick.h"

namespace {
int64_t RecordLockOffset(uint32_t recordNumber) { return kHeaderLockOffset - int64_t{recordNumber}; }
}  // namespace

void TDataFile::LockRecord(uint32_t recordNumber) {
  if (NeedsNoLocks() || tableLocked_) return;
  if (recordNumber == 0 && CurrentRecord()) recordNumber = CurrentRecord()->RecordNumber();
  // Record 0 would be the header lock byte.
  if (recordNumber == 0) Raise(ec::RecordNotFound);
  // A plain int: an 8-bit counter never exceeds a retry count of 255.
  for (int attempt = 0;;) {
    if (LockBytes(RecordLockOffset(recordNumber), 1, true)) break;
    if (++attempt > LockRetryCount) Raise(ec::RecordLocked);
    platform::Sleep(LockWaitTime);
  }
  AddLockedRecord(recordNumber);
}

void TDataFile::UnlockRecord(uint32_t recordNumber) {
  if (NeedsNoLocks() || tableLocked_) return;
  if (recordNumber == 0 && CurrentRecord()) recordNumber = CurrentRecord()->RecordNumber();
  if (recordNumber == 0) Raise(ec::CannotUnlock);
  if (!LockBytes(RecordLockOffset(recordNumber), 1, false)) Raise(ec::CannotUnlock);
  RemoveLockedRecord(recordNumber);
}

void TDataFile::UnlockTable() {
  if (!tableLocked_ || NeedsNoLocks()) return;
  if (!LockBytes(kTableLockOffset, kTableLockLength, false)) Raise(ec::CannotUnlock);
  tableLocked_ = false;
}
