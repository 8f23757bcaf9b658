// The write lock and the read lock of an index or BLOB file: the write lock
// covers 65535 bytes at 0x7FFF0001, a read lock is one random byte just below
// 0x80000000 (inside that region), so readers never block each other and a
// writer excludes them all. Each lock is retried 8192 times 10 ms apart.
//
// The flags always say what the handle holds: an unlock that fails leaves its
// flag set, and the next lock call takes it over (same kind) or releases it
// first (the other kind), so a handle never waits on a range it holds itself.
// Owned by its file; refers to the file's handler, which raises the failures
// (10249 after the retries, 10242 when an unlock fails).
#pragma once

#include <cstdint>

class TFileHandler;

inline constexpr int64_t kRegionWriteLockStart = 0x7FFF0001;
inline constexpr int64_t kRegionWriteLockLength = 65535;

class TRegionLocks {
 public:
  explicit TRegionLocks(TFileHandler& file) : file_(file) {}

  void WriteLock();
  void WriteUnlock();
  void ReadLock();
  void ReadUnlock();
  void Forget() { writeHeld_ = readHeld_ = false; }  // the descriptor was closed

  bool WriteLockHeld() const { return writeHeld_; }
  bool ReadLockHeld() const { return readHeld_; }
  uint16_t ReadLockByte() const { return readByte_; }

 private:
  void Sync();
  void Release(bool write);  // one held lock, flag cleared only when it is gone
  template <typename TryLock>
  void Retry(TryLock tryLock);

  TFileHandler& file_;
  uint16_t readByte_ = 0;
  bool writeHeld_ = false;
  bool readHeld_ = false;
};
