#include "engine/region_locks.h"

#include <cerrno>

#include "engine/file_handler.h"
#include "platform/random.h"
#include "platform/tick.h"

namespace {

constexpr int64_t kWriteLockStart = kRegionWriteLockStart;
constexpr int64_t kWriteLockLength = kRegionWriteLockLength;
constexpr int64_t kReadLockTop = 0x80000000LL;
constexpr int kLockRetries = 8192;
constexpr uint32_t kLockRetryMs = 10;

}  // namespace

// A closed or fresh descriptor holds nothing, whatever the flags remember.
void TRegionLocks::Sync() {
  if (file_.HeldLockRanges() == 0) Forget();
}

void TRegionLocks::Release(bool write) {
  const bool done = write ? file_.LockBytes(kWriteLockStart, kWriteLockLength, false)
                          : file_.LockBytes(kReadLockTop - readByte_, 1, false);
  if (!done) file_.Raise(ec::CannotUnlock);
  (write ? writeHeld_ : readHeld_) = false;
}

template <typename TryLock>
void TRegionLocks::Retry(TryLock tryLock) {
  for (int attempt = 0;; ++attempt) {
    if (tryLock()) return;
    // A range of this handle's own in the way never goes away by waiting.
    if (errno == EDEADLK || attempt == kLockRetries) file_.Raise(ec::LockFailure);
    platform::Sleep(kLockRetryMs);
  }
}

void TRegionLocks::WriteLock() {
  Sync();
  if (writeHeld_) return;      // left by a failed unlock: still ours
  if (readHeld_) Release(false);  // a leftover read byte lies inside the region
  Retry([&] { return file_.LockBytes(kWriteLockStart, kWriteLockLength, true); });
  writeHeld_ = true;
}

void TRegionLocks::WriteUnlock() {
  Sync();
  if (writeHeld_) Release(true);
}

void TRegionLocks::ReadLock() {
  Sync();
  if (readHeld_) return;         // left by a failed unlock: still a read lock of ours
  if (writeHeld_) Release(true);  // a leftover write lock would keep every other cursor out
  Retry([&] {
    const uint32_t r = platform::Random(65535);
    readByte_ = static_cast<uint16_t>(r == 0 ? 1 : r);
    return file_.LockBytes(kReadLockTop - readByte_, 1, true);
  });
  readHeld_ = true;
}

void TRegionLocks::ReadUnlock() {
  Sync();
  if (readHeld_) Release(false);
}
