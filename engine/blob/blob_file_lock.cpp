// TBlobFile: the write and read locks of the BLOB file (see region_locks.h),
// and the header-current flag that only a lock makes true.
#include "engine/blob/blob_file.h"

void TBlobFile::WriteLock() { locks_.WriteLock(); }

void TBlobFile::WriteUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;  // current only under a lock
  locks_.WriteUnlock();
}

void TBlobFile::ReadLock() { locks_.ReadLock(); }

void TBlobFile::ReadUnlock() {
  headerCurrent_ = exclusive_ || readOnlyOnDisk_;
  locks_.ReadUnlock();
}
