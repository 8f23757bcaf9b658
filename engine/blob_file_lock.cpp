// TBlobFile: the write lock (65535 bytes at 0x7FFF0001) and the read lock
// (one random byte just below 0x80000000, inside the write-lock region), so
// readers never block each other and a writer excludes them all. The lock
// flags always say what this handle holds: an unlock that fails leaves its
// flag set, and the next lock routine settles it.
#include <unistd.h>

#include <cerrno>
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

// A closed or fresh descriptor holds nothing, whatever the flags remember.
void TBlobFile::SyncLockState() {
  if (file_.HeldRanges() == 0) writeLockHeld_ = readLockHeld_ = false;
}

void TBlobFile::WriteLock() {
  SyncLockState();
  if (writeLockHeld_) return;  // left by a failed unlock: still ours
  if (readLockHeld_) {         // a leftover read byte lies inside the region
    if (!LockBytes(kReadLockTop - readLockByte_, 1, false)) Raise(ec::CannotUnlock);
    readLockHeld_ = false;
  }
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) SleepBetweenAttempts();
    if (LockBytes(kBlobWriteLockOffset, kBlobWriteLockLength, true)) break;
    // A range of this handle's own in the way never goes away by waiting.
    if (errno == EDEADLK || attempt == kBlobLockRetries) Raise(ec::LockFailure);
  }
  writeLockHeld_ = true;
}

void TBlobFile::WriteUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;  // current only under a lock
  SyncLockState();
  if (!writeLockHeld_) return;
  // On failure the region stays held and noted: the next lock routine settles it.
  if (!LockBytes(kBlobWriteLockOffset, kBlobWriteLockLength, false)) Raise(ec::CannotUnlock);
  writeLockHeld_ = false;
}

void TBlobFile::ReadLock() {
  SyncLockState();
  if (readLockHeld_) return;  // left by a failed unlock: still a read lock of ours
  if (writeLockHeld_) {       // a leftover write lock would keep every other cursor out
    if (!LockBytes(kBlobWriteLockOffset, kBlobWriteLockLength, false)) Raise(ec::CannotUnlock);
    writeLockHeld_ = false;
  }
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) SleepBetweenAttempts();
    uint16_t r = DrawReadLockByte();
    if (LockBytes(kReadLockTop - r, 1, true)) {
      readLockByte_ = r;
      readLockHeld_ = true;
      return;
    }
    if (errno == EDEADLK || attempt == kBlobLockRetries) Raise(ec::LockFailure);
  }
}

void TBlobFile::ReadUnlock() {
  headerCurrent_ = exclusive_ || readOnlyOnDisk_;
  SyncLockState();
  if (!readLockHeld_) return;
  if (!LockBytes(kReadLockTop - readLockByte_, 1, false)) Raise(ec::CannotUnlock);
  readLockHeld_ = false;
}
