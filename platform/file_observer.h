// FileObserver: the file layer's one hook. File and the name and sync calls
// of file_system.h tell the installed observer of each operation before it
// happens. Tests install one to count or fail the calls, force short and
// interrupted system calls, or keep in memory what a power cut would leave;
// the benchmark installs one to count the calls. Programs install none:
// each operation then costs one test of a plain pointer.
//
// Every method has a default that lets the call go on unchanged, so an
// observer overrides only what it watches. An observer used by several
// threads must be safe for that itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The operations of File (Sync and DataSync are both kSync).
enum class FileOp : int { kRead, kWrite, kTruncate, kLock, kUnlock, kSync, kCount };

class FileObserver {
 public:
  // From Sync and SyncFolder: the sync counts as done without the disk.
  static constexpr int kSynced = -1;

  virtual ~FileObserver() = default;

  // Before op of a File, once its arguments passed: 0 lets it go on, an
  // errno makes it fail with nothing done.
  virtual int Before(FileOp /*op*/) { return 0; }

  // Each change of what a disk holds, before it is made: fd is open on
  // path (its resolved name; "" for a file without a name). 0 lets it go
  // on, an errno makes it fail with nothing done. Create empties a file
  // through Truncate too.
  virtual int Write(int /*fd*/, const std::string& /*path*/, int64_t /*pos*/, const void* /*bytes*/,
                    size_t /*n*/) {
    return 0;
  }
  virtual int Truncate(int /*fd*/, const std::string& /*path*/, int64_t /*size*/) { return 0; }
  // A sync of a file (fd open on path) or of a folder: 0 lets it reach the
  // disk, kSynced ends it as done, an errno makes it fail.
  virtual int Sync(int /*fd*/, const std::string& /*path*/) { return 0; }
  virtual int SyncFolder(const std::string& /*folder*/) { return 0; }
  // Around a change of names (create, remove, rename, link) of path and
  // other (a rename's or link's target; "" for none): BeforeNames may
  // refuse it with an errno; AfterNames follows every change BeforeNames
  // let go on, made or failed (and may follow a refused one).
  virtual int BeforeNames(const std::string& /*path*/, const std::string& /*other*/) { return 0; }
  virtual void AfterNames(const std::string& /*path*/, const std::string& /*other*/) {}

  // Before each pread, pwrite and ftruncate system call of File: 0, or
  // EINTR to have the call treated as interrupted (not made). *bytes (no
  // pointer for ftruncate) is what the call would move; lowering it (never
  // to 0) forces a short transfer.
  virtual int BeforeSystemCall(size_t* /*bytes*/) { return 0; }
};

namespace detail {
extern FileObserver* fileObserver;
}  // namespace detail

// The installed observer, or null.
inline FileObserver* InstalledFileObserver() { return detail::fileObserver; }

// Installs observer (null: none) for every file operation of the process.
// Not owned: it must stay alive while installed.
// Requires: no other thread uses the file layer meanwhile (install while
// the process starts or before it starts its threads).
void InstallFileObserver(FileObserver* observer);

}  // namespace platform
