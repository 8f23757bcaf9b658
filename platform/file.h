// platform::File: one open file descriptor with the Windows file semantics the
// engine relies on.
//
// - Share modes: an exclusive open keeps every other open out, a shared open
//   keeps exclusive opens out, in this process and in others. Emulated by a
//   non-blocking flock() (LOCK_SH / LOCK_EX) held for the life of the handle;
//   a conflict returns EWOULDBLOCK.
// - Byte-range locks (Lock/Unlock): OFD locks plus a list of the ranges this
//   handle holds. A lock never waits; two handles of one process conflict; a
//   range overlapping one this handle holds is refused; an unlock must name
//   exactly a held range; ranges may lie beyond the end of the file.
// - Every File does its own open() (never dup()), with O_CLOEXEC. The
//   descriptor is O_RDWR whenever the file is writable on disk, even for a
//   read-only handle (write locks need it); a read-only handle refuses writes
//   and truncation in software (EBADF). A file that is read-only on disk
//   (no write bit) is opened O_RDONLY, and asking to write it is EACCES.
// - Names resolve case-insensitively (see ResolvePath in file_system.h).
//
// Every int-returning operation returns 0 on success or an errno value.
// Reads and writes are positional and loop over short transfers and EINTR.
// Every operation tells the installed observer, if any (file_observer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace platform {

class File {
 public:
  File() = default;
  ~File();  // closes; never throws
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file. exclusive: no other open may exist or
  // follow; otherwise shared (other shared opens allowed). ENOENT if missing,
  // EWOULDBLOCK on a share conflict, EACCES when writable is asked of a file
  // read-only on disk, EISDIR for a directory, EBUSY if this File is open.
  int Open(const std::string& path, bool writable, bool exclusive);
  // What OpenExisting found out, also when it failed.
  struct Found {
    bool noFile = false;          // the path is refused or leads to no regular file
    bool readOnlyOnDisk = false;  // the file's mode has no write bit
  };
  // Open for a handler that writes unless the file is read-only on disk:
  // such a file (and any file when writable is false) gets a read-only
  // handle. Otherwise as Open; found tells why it failed or how it opened.
  int OpenExisting(const std::string& path, bool writable, bool exclusive, Found* found);
  // Create-always: opens or creates the file writable under an exclusive share
  // lock, then truncates it to 0. A file open elsewhere is left untouched and
  // EWOULDBLOCK returned. An existing file whose name differs only in case is
  // reused. EACCES when the existing file is read-only on disk.
  int Create(const std::string& path);
  // A new, empty file without a name in directory, read-write and exclusive
  // (nobody else can open it); it is gone when closed, also when the process
  // dies. EBUSY if this File is open.
  int OpenTemporary(const std::string& directory);
  void Close();  // releases locks and the descriptor; no-op when closed
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes at pos; *done gets the count read (short only at EOF).
  int ReadAt(int64_t pos, void* buf, size_t n, size_t* done);
  // Writes n bytes at pos; *done gets the count written (short only on error).
  // A write of 0 bytes does nothing (never truncates).
  int WriteAt(int64_t pos, const void* buf, size_t n, size_t* done);
  int Truncate(int64_t size);  // sets the end of the file
  // The file's size; an exclusive handle, the only writer, keeps it known
  // after the first call instead of asking the system each time.
  int Size(int64_t* size);
  int Sync();      // fsync
  int DataSync();  // fdatasync: the bytes and the size, not the times

  // Byte-range lock (exclusive) on [off, off+len). Never waits. off >= 0,
  // len > 0. On failure errno tells why (EAGAIN/EACCES: held by another
  // handle; EDEADLK: overlaps a range this handle holds). On a descriptor
  // of a file read-only on disk the lock can only be a shared (read) one;
  // the engine takes no locks on such files.
  bool Lock(int64_t off, int64_t len);
  // Releases a range previously locked with exactly these off/len (else
  // false, errno ENOLCK).
  bool Unlock(int64_t off, int64_t len);
  size_t HeldRanges() const { return held_.size(); }

  // Lets a read-only handle whose descriptor is writable write (true) or
  // refuses its writes again (false); false when the descriptor cannot write.
  bool PermitWrites(bool permit);

  int fd() const { return fd_; }  // -1 when closed
  bool writable() const { return writable_; }
  bool exclusive() const { return exclusive_; }
  const std::string& path() const { return path_; }  // resolved name

 private:
  struct Range {
    int64_t off;
    int64_t len;
  };
  enum class Mode { kOpen, kOpenExisting, kCreate };
  int OpenImpl(const std::string& path, bool writable, bool exclusive, Mode mode, Found* found);
  // The common case of an open: the name exists as given, a regular file
  // writable on disk. Its read-write descriptor (st: its fstat), or -1 with
  // nothing left open when it is not that case.
  int OpenAsGiven(const std::string& path, struct stat* st);
  int SyncAs(bool dataOnly);

  int fd_ = -1;
  bool fd_writable_ = false;  // descriptor is O_RDWR
  bool writable_ = false;     // handle may write
  bool exclusive_ = false;
  std::string path_;
  std::vector<Range> held_;  // byte ranges this handle has locked
  int64_t knownSize_ = -1;   // exclusive handles only; -1: ask the system
};

}  // namespace platform
