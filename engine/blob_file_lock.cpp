// TBlobFile: the write lock (65535 bytes at 0x7FFF0001) and the read lock
// (one random byte just below 0x80000000, inside the write-lock region), so
// readers never block each other and a writer excludes them all.
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/blob_file.h"

namespace {

constexpr int64_t kReadLockTop = 0x80000000LL;

void SleepBetweenAttempts() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// 1 to 65534; the generator is seeded again in a forked child.
uint16_t DrawReadLockByte() {
  static std::mt19937 generator;
  static pid_t seededFor = 0;
  if (seededFor != getpid()) {
    seededFor = getpid();
    std::random_device device;
    generator.seed(device() ^ static_cast<unsigned>(seededFor));
  }
  uint16_t r = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 65534)(generator));
  return r == 0 ? 1 : r;
}

}  // namespace

void TBlobFile::WriteLock() {
  for (int attempt = 0; attempt <= kBlobLockRetries; ++attempt) {
    if (attempt > 0) SleepBetweenAttempts();
    if (LockBytes(kBlobWriteLockOffset, kBlobWriteLockLength, true)) return;
  }
  Raise(ec::LockFailure);
}

void TBlobFile::WriteUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;
  if (!LockBytes(kBlobWriteLockOffset, kBlobWriteLockLength, false)) Raise(ec::CannotUnlock);
}

void TBlobFile::ReadLock() {
  for (int attempt = 0; attempt <= kBlobLockRetries; ++attempt) {
    if (attempt > 0) SleepBetweenAttempts();
    uint16_t r = DrawReadLockByte();
    if (LockBytes(kReadLockTop - r, 1, true)) {
      readLockByte_ = r;
      return;
    }
  }
  Raise(ec::LockFailure);
}

void TBlobFile::ReadUnlock() {
  headerCurrent_ = exclusive_ || readOnlyOnDisk_;
  if (!LockBytes(kReadLockTop - readLockByte_, 1, false)) Raise(ec::CannotUnlock);
}
