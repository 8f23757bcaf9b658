// TIndexFile: page I/O for the cache, the index-file locks, the write scope.
// The lock flags always say what this handle holds: an unlock that fails
// leaves its flag set, and the next lock routine settles it.
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/engine_error.h"
#include "engine/index_file.h"
#include "engine/table_cipher.h"
#include "platform/random.h"
#include "platform/tick.h"

namespace {

constexpr int64_t kWriteLockStart = 0x7FFF0001;
constexpr int64_t kWriteLockLength = 65535;
constexpr int64_t kReadLockTop = 0x80000000LL;
constexpr int kLockRetries = 8192;
constexpr uint32_t kLockRetryMs = 10;

}  // namespace

void TIndexFile::ReadPageImage(uint32_t offset, uint8_t* image) {
  std::memset(image, 0, kIndexPageSize);
  Seek(offset, 0);
  Read(image, kIndexPageSize);  // a short exclusive read leaves zeros
  Decipher(image, kIndexPageSize);
}

void TIndexFile::WritePageImages(uint32_t offset, const uint8_t* images, int count) {
  const size_t bytes = static_cast<size_t>(count) * kIndexPageSize;
  if (owner_->IsEncrypted()) {
    std::vector<uint8_t> copy(images, images + bytes);
    uint8_t low, high;
    owner_->GetRecordKeyPair(low, high);
    for (int i = 0; i < count; ++i)
      EncryptBuffer(copy.data() + static_cast<size_t>(i) * kIndexPageSize, kIndexPageSize, low, high);
    Seek(offset, 0);
    Write(copy.data(), static_cast<int32_t>(bytes));
    return;
  }
  Seek(offset, 0);
  Write(images, static_cast<int32_t>(bytes));
}

// A closed or fresh descriptor holds nothing, whatever the flags remember.
void TIndexFile::SyncLockState() {
  if (file_.HeldRanges() == 0) writeLockHeld_ = readLockHeld_ = false;
}

void TIndexFile::WriteLock() {
  SyncLockState();
  if (writeLockHeld_) return;  // left by a failed unlock: still ours
  if (readLockHeld_) {         // a leftover read byte lies inside the region
    if (!LockBytes(kReadLockTop - readLockByte_, 1, false)) Raise(ec::CannotUnlock);
    readLockHeld_ = false;
  }
  for (int attempt = 0;; ++attempt) {
    if (LockBytes(kWriteLockStart, kWriteLockLength, true)) break;
    // A range of this handle's own in the way never goes away by waiting.
    if (errno == EDEADLK || attempt == kLockRetries) Raise(ec::LockFailure);
    platform::Sleep(kLockRetryMs);
  }
  writeLockHeld_ = true;
}

void TIndexFile::WriteUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;  // current only under a lock
  SyncLockState();
  if (!writeLockHeld_) return;
  // On failure the region stays held and noted: the next lock routine settles it.
  if (!LockBytes(kWriteLockStart, kWriteLockLength, false)) Raise(ec::CannotUnlock);
  writeLockHeld_ = false;
}

void TIndexFile::ReadLock() {
  SyncLockState();
  if (readLockHeld_) return;  // left by a failed unlock: still a read lock of ours
  if (writeLockHeld_) {       // a leftover write lock would keep every other cursor out
    if (!LockBytes(kWriteLockStart, kWriteLockLength, false)) Raise(ec::CannotUnlock);
    writeLockHeld_ = false;
  }
  for (int attempt = 0;; ++attempt) {
    uint32_t r = platform::Random(65535);
    if (r == 0) r = 1;
    if (LockBytes(kReadLockTop - r, 1, true)) {
      readLockByte_ = static_cast<uint16_t>(r);
      readLockHeld_ = true;
      return;
    }
    if (errno == EDEADLK || attempt == kLockRetries) Raise(ec::LockFailure);
    platform::Sleep(kLockRetryMs);
  }
}

void TIndexFile::ReadUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;
  SyncLockState();
  if (!readLockHeld_) return;
  if (!LockBytes(kReadLockTop - readLockByte_, 1, false)) Raise(ec::CannotUnlock);
  readLockHeld_ = false;
}

void TIndexFile::BeginWrite() {
  if (!cache_.InScope()) snapshot_ = header_;
  cache_.BeginScope();
}

void TIndexFile::CommitWrite() { cache_.CommitScope(); }

void TIndexFile::RollBackWrite() {
  if (!cache_.InScope()) return;
  cache_.RollBackScope();
  header_ = snapshot_;
  if (selected_ != kPhysicalOrder) LoadSelectedDescriptor();
  curPage_ = 0;  // the data file re-finds its record
}
