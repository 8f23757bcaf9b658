/*
 * Wraps one regular file in a movable handle with positional reads and writes, byte-range locks
 * and a share lock kept until close. Opening by path goes through one routine that finds the file,
 * checks it, takes the share lock and only then fills in the members, so a failed open leaves the
 * handle closed. Operations check the handle and arguments first, then ask the installed observer,
 * which can refuse them, and then make the system call, repeating it on EINTR. Open, transfer,
 * truncate, size and sync calls return 0 or an errno value, while byte-range locking returns false
 * with errno set.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "platform/file_observer.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// Range checks compare against kMaxOffset minus one operand, because adding position and length
// first could overflow.
constexpr int64_t kMaxOffset = std::numeric_limits<int64_t>::max();

// LOCK_NB makes a conflict return EWOULDBLOCK at once instead of waiting. A flock belongs to the
// open file description, so two separate opens conflict even within one process.
int TakeShareLock(int fd, bool exclusive) {
  int rc;
  do {
    rc = ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return 0;
  return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}

// 0, or the errno the installed observer fails op with.
int Observe(FileOp op) {
  FileObserver* const observer = InstalledFileObserver();
  return observer != nullptr ? observer->Before(op) : 0;
}

// O_CLOEXEC keeps the descriptor, and with it the locks, from leaking into a program started by
// exec. The mode 0666, reduced by the umask, matters only together with O_CREAT.
int OpenFd(const std::string& name, int flags) {
  int fd;
  do {
    fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

File::~File() { Close(); }

// held_ must travel with fd_, because the byte-range locks belong to the open file. The source
// ends up with fd_ at -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      fd_writable_(other.fd_writable_),
      writable_(other.writable_),
      exclusive_(other.exclusive_),
      path_(std::move(other.path_)),
      held_(std::move(other.held_)),
      knownSize_(std::exchange(other.knownSize_, -1)) {
  other.held_.clear();
}

// The current file is closed first, which gives up its locks; the self-check stops an object from
// closing the file it is about to keep.
File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    fd_writable_ = other.fd_writable_;
    writable_ = other.writable_;
    exclusive_ = other.exclusive_;
    path_ = std::move(other.path_);
    held_ = std::move(other.held_);
    other.held_.clear();
    knownSize_ = std::exchange(other.knownSize_, -1);
  }
  return *this;
}

int File::Open(const std::string& path, bool writable, bool exclusive) {
  Found found;
  return OpenImpl(path, writable, exclusive, Mode::kOpen, &found);
}

// Unlike Open, accepts a file that is read-only on disk even when writable is requested: the
// handle then refuses writes and found->readOnlyOnDisk tells the caller.
int File::OpenExisting(const std::string& path, bool writable, bool exclusive, Found* found) {
  *found = Found{};
  return OpenImpl(path, writable, exclusive, Mode::kOpenExisting, found);
}

int File::Create(const std::string& path) {
  Found found;
  return OpenImpl(path, true, true, Mode::kCreate, &found);
}

// A shortcut whose -1 is not a final error: OpenImpl then takes the full route and finds the real
// reason. The permission bits are tested as well because a privileged process can open a 0444 file
// for writing.
int File::OpenAsGiven(const std::string& path, struct stat* st) {
  const int fd = OpenFd(path, O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || (st->st_mode & 0222) == 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int File::OpenImpl(const std::string& path, bool writable, bool exclusive, Mode mode, Found* found) {
  if (fd_ >= 0) return EBUSY;
  if (int rc = CheckPath(path)) {
    found->noFile = true;
    return rc;
  }
  const bool create = mode == Mode::kCreate;
  std::string name = NormalizeSeparators(path);
  struct stat st;
  bool fd_writable = true;
  // An existing name mostly exists as given, as a file writable on disk: then
  // the lookup ignoring case and the stat before the open would change
  // nothing, and the descriptor's fstat tells the rest.
  int fd = create ? -1 : OpenAsGiven(name, &st);
  const bool checked = fd >= 0;
  if (fd < 0) {
    name = ResolvePath(path);
    if (create) {
      FileObserver* const observer = InstalledFileObserver();
      if (observer != nullptr)
        if (int rc = observer->BeforeNames(name, {})) return rc;
      // Never O_TRUNC: the file may be open elsewhere; truncate under the lock.
      fd = OpenFd(name, O_RDWR | O_CREAT);
      // Saved before AfterNames runs, since that call may change errno. AfterNames follows a
      // failed open too, so it pairs with each BeforeNames that returned 0.
      const int err = errno;
      if (observer != nullptr) observer->AfterNames(name, {});
      if (fd < 0) return err;
    } else {
      if (::stat(name.c_str(), &st) != 0) {
        found->noFile = true;
        return errno;
      }
      if (!S_ISREG(st.st_mode)) {
        found->noFile = true;
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      }
      // One write bit for owner, group or others is enough: 0644 counts as writable, 0444 does
      // not.
      const bool disk_writable = (st.st_mode & 0222) != 0;
      found->readOnlyOnDisk = !disk_writable;
      if (mode == Mode::kOpenExisting && !disk_writable) writable = false;
      if (writable && !disk_writable) return EACCES;
      fd_writable = disk_writable;
      // Opens read-write whenever the disk allows it, even for a reader: Lock needs that for a
      // write lock, and PermitWrites for enabling writes later.
      fd = OpenFd(name, fd_writable ? O_RDWR : O_RDONLY);
      // Only a caller that did not ask for writing gets the read-only fallback; otherwise the open
      // error is returned.
      if (fd < 0 && !writable && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
        fd_writable = false;  // cannot write here after all: read-only descriptor
        fd = OpenFd(name, O_RDONLY);
      }
      if (fd < 0) return errno;
    }
  }

  // The name may have been replaced between stat and open, so the descriptor itself is examined
  // again unless the shortcut already did that.
  int rc = checked || ::fstat(fd, &st) == 0 ? 0 : errno;
  if (rc == 0 && !S_ISREG(st.st_mode)) rc = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  if (rc == 0 && create && (st.st_mode & 0222) == 0) rc = EACCES;  // read-only on disk
  // The lock must precede the truncation below; otherwise a refused Create would already have
  // emptied a file in use elsewhere.
  if (rc == 0) rc = TakeShareLock(fd, exclusive);
  if (rc == 0 && create)
    if (FileObserver* observer = InstalledFileObserver()) rc = observer->Truncate(fd, name, 0);
  if (rc == 0 && create) {
    while ((rc = ::ftruncate(fd, 0) == 0 ? 0 : errno) == EINTR) {
    }
  }
  if (rc != 0) {
    ::close(fd);
    return rc;
  }
  fd_ = fd;
  fd_writable_ = fd_writable;
  writable_ = writable;
  exclusive_ = exclusive;
  path_ = std::move(name);
  held_.clear();
  knownSize_ = -1;
  return 0;
}

// No share lock is taken, as the file keeps no name under which others could open it. path_ stays
// empty, and exclusive_ is set so that Size may cache.
int File::OpenTemporary(const std::string& directory) {
  if (fd_ >= 0) return EBUSY;
  std::string dir = NormalizeSeparators(directory.empty() ? std::string(".") : directory);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = dir + "/.tmpXXXXXX";
    // mkostemp replaces the XXXXXX in place, so pattern holds the real name when it is unlinked.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    ::unlink(pattern.c_str());
  }
  fd_ = fd;
  fd_writable_ = true;
  writable_ = true;
  exclusive_ = true;
  path_.clear();
  held_.clear();
  knownSize_ = -1;
  return 0;
}

// Can be called repeatedly. Resetting the flags and held_ stops a later open from inheriting
// state; path_ is left as it was.
void File::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // releases the share lock and every byte-range lock
    fd_ = -1;
  }
  held_.clear();
  writable_ = false;
  fd_writable_ = false;
  exclusive_ = false;
  knownSize_ = -1;
}

namespace {

// Repeats one positional transfer over short counts and EINTR (an observer
// can force both) until n bytes moved. Returns 0, an errno value, or -1 when
// a call moved nothing.
template <typename Call>
int TransferLoop(size_t n, size_t& total, Call call) {
  FileObserver* const observer = InstalledFileObserver();
  while (total < n) {
    size_t chunk = n - total;
    ssize_t r;
    // An observer's refusal is handled like a failed system call, so an injected EINTR takes the
    // same retry path as a real one.
    if (int refused = observer != nullptr ? observer->BeforeSystemCall(&chunk) : 0) {
      r = -1;
      errno = refused;
    } else {
      r = call(total, chunk);
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return -1;
    total += static_cast<size_t>(r);
  }
  return 0;
}

}  // namespace

// Reaching the end of the file is not an error: the result is 0 and *done is less than n, so
// callers must check *done. Invalid or zero-length requests return before the observer sees them.
int File::ReadAt(int64_t pos, void* buf, size_t n, size_t* done) {
  if (done != nullptr) *done = 0;
  if (fd_ < 0) return EBADF;
  if (pos < 0) return EINVAL;
  if (n == 0) return 0;
  if (buf == nullptr) return EFAULT;
  if (int rc = Observe(FileOp::kRead)) return rc;
  n = std::min<uint64_t>(n, static_cast<uint64_t>(kMaxOffset - pos));  // nothing lies beyond
  char* p = static_cast<char*>(buf);
  size_t total = 0;
  int rc = TransferLoop(n, total, [&](size_t at, size_t chunk) {
    return ::pread(fd_, p + at, chunk, static_cast<off_t>(pos + static_cast<int64_t>(at)));
  });
  if (rc == -1) rc = 0;  // end of file
  if (done != nullptr) *done = total;
  return rc;
}

int File::WriteAt(int64_t pos, const void* buf, size_t n, size_t* done) {
  if (done != nullptr) *done = 0;
  if (fd_ < 0) return EBADF;
  if (!writable_ || !fd_writable_) return EBADF;
  if (pos < 0) return EINVAL;
  if (n == 0) return 0;
  if (buf == nullptr) return EFAULT;
  // A write past the largest offset is refused whole, whereas ReadAt shortens such a request.
  if (n > static_cast<uint64_t>(kMaxOffset - pos)) return EFBIG;
  // Both observer steps come before the first byte is written, so a refusal leaves the file
  // untouched.
  if (FileObserver* observer = InstalledFileObserver()) {
    if (int rc = observer->Before(FileOp::kWrite)) return rc;
    if (int rc = observer->Write(fd_, path_, pos, buf, n)) return rc;
  }
  const char* p = static_cast<const char*>(buf);
  size_t total = 0;
  int rc = TransferLoop(n, total, [&](size_t at, size_t chunk) {
    return ::pwrite(fd_, p + at, chunk, static_cast<off_t>(pos + static_cast<int64_t>(at)));
  });
  if (rc == -1) rc = ENOSPC;  // nothing written and no error: the device is full
  if (knownSize_ >= 0) knownSize_ = std::max(knownSize_, pos + static_cast<int64_t>(total));
  if (done != nullptr) *done = total;
  return rc;
}

// Switches only the handle's own flag; the descriptor must already be read-write, and the share
// lock stays as it is.
bool File::PermitWrites(bool permit) {
  if (fd_ < 0 || !fd_writable_) return false;
  writable_ = permit;
  return true;
}

int File::Truncate(int64_t size) {
  if (fd_ < 0) return EBADF;
  if (!writable_ || !fd_writable_) return EBADF;
  if (size < 0) return EINVAL;
  FileObserver* const observer = InstalledFileObserver();
  if (observer != nullptr) {
    if (int rc = observer->Before(FileOp::kTruncate)) return rc;
    if (int rc = observer->Truncate(fd_, path_, size)) return rc;
  }
  for (;;) {
    int r;
    if (int refused = observer != nullptr ? observer->BeforeSystemCall(nullptr) : 0) {
      r = -1;
      errno = refused;
    } else {
      r = ::ftruncate(fd_, static_cast<off_t>(size));
    }
    if (r == 0) {
      if (knownSize_ >= 0) knownSize_ = size;
      return 0;
    }
    if (errno != EINTR) {
      // After a failure the cached size is dropped, so the next Size asks the system again.
      knownSize_ = -1;
      return errno;
    }
  }
}

int File::Size(int64_t* size) {
  if (size != nullptr) *size = 0;
  if (fd_ < 0) return EBADF;
  if (knownSize_ < 0) {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    // Cached only under the exclusive share lock; with a shared one, another handle could change
    // the size unnoticed.
    if (exclusive_) knownSize_ = static_cast<int64_t>(st.st_size);
    if (size != nullptr) *size = static_cast<int64_t>(st.st_size);
    return 0;
  }
  if (size != nullptr) *size = knownSize_;
  return 0;
}

int File::Sync() { return SyncAs(false); }

int File::DataSync() { return SyncAs(true); }

int File::SyncAs(bool dataOnly) {
  if (fd_ < 0) return EBADF;
  if (FileObserver* observer = InstalledFileObserver()) {
    if (int rc = observer->Before(FileOp::kSync)) return rc;
    // 0 means go on with the real sync, kSynced means the observer has already done the work, and
    // other values are returned as errors.
    const int rc = observer->Sync(fd_, path_);
    if (rc != 0) return rc == FileObserver::kSynced ? 0 : rc;
  }
  int r;
  do {
    r = dataOnly ? ::fdatasync(fd_) : ::fsync(fd_);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : errno;
}

bool File::Lock(int64_t off, int64_t len) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (off < 0 || len <= 0 || off > kMaxOffset - len) {
    errno = EINVAL;
    return false;
  }
  if (int rc = Observe(FileOp::kLock)) {
    errno = rc;
    return false;
  }
  // Windows locks are not re-entrant: a range touching one this handle holds
  // is refused (OFD locks would silently merge it).
  for (const Range& r : held_) {
    // Ranges are half open: with 0..9 held, a lock at 10 is allowed, but offset 9 with length 2
    // fails because 9 < 10 and 0 < 11.
    if (off < r.off + r.len && r.off < off + len) {
      errno = EDEADLK;
      return false;
    }
  }
  // The zero initialization matters: open file description locks require l_pid to be 0.
  struct flock fl {};
  // A write lock needs a descriptor open for writing. A read-only one takes a read lock, which can
  // coexist with other read locks.
  fl.l_type = fd_writable_ ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  int rc;
  do {
    rc = ::fcntl(fd_, F_OFD_SETLK, &fl);  // never waits
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  held_.push_back(Range{off, len});
  return true;
}

bool File::Unlock(int64_t off, int64_t len) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // Only an exact match of offset and length can be released: with offset 0 and length 10 held,
  // unlocking length 5 fails with ENOLCK.
  size_t i = 0;
  while (i < held_.size() && !(held_[i].off == off && held_[i].len == len)) ++i;
  if (i == held_.size()) {
    errno = ENOLCK;
    return false;
  }
  if (int rc = Observe(FileOp::kUnlock)) {
    errno = rc;
    return false;
  }
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  int rc;
  do {
    rc = ::fcntl(fd_, F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;  // still held: stays in the list
  held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

}  // namespace platform
