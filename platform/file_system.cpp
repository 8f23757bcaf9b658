#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/file_observer.h"

namespace platform {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The unique entry of dir matching name ignoring ASCII case, or "". Reads the
// directory with getdents64 on a plain descriptor (opendir would add an fstat).
// *listed (if given) tells whether dir could be opened.
std::string FindIgnoringCase(const std::string& dir, const std::string& name, bool* listed = nullptr) {
  int fd;
  do {
    fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (listed != nullptr) *listed = fd >= 0;
  if (fd < 0) return {};
  alignas(8) char buffer[32768];
  std::string found;
  int matches = 0;
  while (matches < 2) {
    const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, or an error: what was found stands
    for (size_t at = 0; at < static_cast<size_t>(got) && matches < 2;) {
      unsigned short length = 0;
      std::memcpy(&length, buffer + at + offsetof(struct dirent64, d_reclen), sizeof length);
      if (length == 0) break;
      const char* entry = buffer + at + offsetof(struct dirent64, d_name);
      if (SameNameIgnoringCase(entry, name)) {
        found = entry;
        ++matches;
      }
      at += length;
    }
  }
  ::close(fd);
  return matches == 1 ? found : std::string();
}

// Opens path and takes an exclusive share lock on it: fails with EWOULDBLOCK
// when the file is open elsewhere. Returns the descriptor or -errno.
int ProbeExclusive(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    return err == EWOULDBLOCK ? -EWOULDBLOCK : -err;
  }
  return fd;
}

// A change of names in path's folder (create, remove, rename, link), told
// to the installed file observer: Begin before it, the end after it.
const std::string kNoPath;

// path and other (a rename's target) must outlive it.
class NameChange {
 public:
  explicit NameChange(const std::string& path, const std::string& other = kNoPath)
      : path_(path), other_(other), observer_(InstalledFileObserver()) {}
  ~NameChange() {
    if (observer_ != nullptr) observer_->AfterNames(path_, other_);
  }
  NameChange(const NameChange&) = delete;
  NameChange& operator=(const NameChange&) = delete;
  // 0, or the errno that refuses the change.
  int Begin() const { return observer_ != nullptr ? observer_->BeforeNames(path_, other_) : 0; }

 private:
  const std::string& path_;
  const std::string& other_;
  FileObserver* observer_;  // the installed one; not owned
};

// fsync of an open file, or what the installed observer makes of it.
int SyncFd(int fd, const std::string& path) {
  if (FileObserver* observer = InstalledFileObserver())
    if (int rc = observer->Sync(fd, path)) return rc == FileObserver::kSynced ? 0 : rc;
  return ::fsync(fd) == 0 ? 0 : errno;
}

int FsyncPath(const std::string& path, bool directory) {
  if (FileObserver* observer = directory ? InstalledFileObserver() : nullptr)
    if (int rc = observer->SyncFolder(path)) return rc == FileObserver::kSynced ? 0 : rc;
  int fd = ::open(path.empty() ? "." : path.c_str(),
                  (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = directory ? (::fsync(fd) == 0 ? 0 : errno) : SyncFd(fd, path);
  ::close(fd);
  // Some file systems refuse fsync on directories; the rename still stands.
  if (directory && (rc == EINVAL || rc == EBADF)) rc = 0;
  return rc;
}

// Copies the file open as src_fd into to, which must not exist yet (O_EXCL),
// keeping the mode bits. Removes a partial copy on failure.
int CopyNew(int src_fd, const std::string& to) {
  struct stat st;
  if (::fstat(src_fd, &st) != 0) return errno;
  int fd;
  do {
    fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  std::vector<char> buf(1 << 16);
  int rc = 0;
  for (off_t pos = 0; rc == 0;) {
    ssize_t got = ::pread(src_fd, buf.data(), buf.size(), pos);
    if (got < 0) {
      if (errno != EINTR) rc = errno;
      continue;
    }
    if (got == 0) break;
    for (ssize_t put = 0; put < got && rc == 0;) {
      ssize_t n = ::pwrite(fd, buf.data() + put, static_cast<size_t>(got - put), pos + put);
      if (n < 0) {
        if (errno != EINTR) rc = errno;
      } else if (n == 0) {
        rc = ENOSPC;
      } else {
        put += n;
      }
    }
    pos += got;
  }
  if (rc == 0 && ::fsync(fd) != 0) rc = errno;
  if (rc == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) rc = errno;
  if (::close(fd) != 0 && rc == 0 && errno != EINTR) rc = errno;
  if (rc != 0) ::unlink(to.c_str());
  return rc;
}

int SameFile(const std::string& a, const std::string& b, bool* same) {
  struct stat sa, sb;
  if (::lstat(a.c_str(), &sa) != 0) return errno;
  if (::lstat(b.c_str(), &sb) != 0) {
    *same = false;
    return 0;
  }
  *same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return 0;
}

}  // namespace

int CheckPath(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (path.find('\0') != std::string::npos) return EINVAL;
  if (path.size() > kMaxPath) return ENAMETOOLONG;
  return 0;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string NormalizeSeparators(const std::string& path) {
  std::string out = path;
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

namespace {

// ResolvePath's walk: every component from the first that does not exist as
// named is looked up ignoring case.
std::string WalkIgnoringCase(const std::string& in) {
  std::string out;
  size_t i = 0;
  if (!in.empty() && in[0] == '/') {
    out = "/";
    i = 1;
  }
  bool resolving = true;
  while (i <= in.size()) {
    size_t j = in.find('/', i);
    if (j == std::string::npos) j = in.size();
    std::string part = in.substr(i, j - i);
    std::string dir = out;
    if (resolving && !part.empty() && part != "." && part != ".." &&
        !Exists(dir + part)) {
      std::string match = FindIgnoringCase(dir, part);
      if (match.empty()) {
        resolving = false;  // exists nowhere: the rest stays as given
      } else {
        part = match;
      }
    }
    out += part;
    if (j < in.size()) out += '/';
    i = j + 1;
  }
  return out;
}

// A name resolved, with what the lookup learnt on the way.
struct Resolved {
  std::string name;
  bool exact = false;    // the name exists as given; st is its lstat
  bool changed = false;  // a component was replaced by its case-insensitive match
  int lstatError = 0;    // why the name as given was not found
  struct stat st {};
};

// in: separators normalised and CheckPath passed.
Resolved Resolve(std::string in) {
  Resolved r;
  if (::lstat(in.c_str(), &r.st) == 0) {
    r.exact = true;
    r.name = std::move(in);
    return r;
  }
  r.lstatError = errno;
  // Mostly only the last component is missing. When the directory above it
  // opens as named, the walk would keep every earlier component as given
  // (each one lies on that directory's path), so look up the last one alone.
  const size_t slash = in.rfind('/');
  const std::string last = slash == std::string::npos ? in : in.substr(slash + 1);
  std::string found;
  if (!last.empty() && last != "." && last != "..") {
    const std::string dir = slash == std::string::npos ? std::string() : in.substr(0, slash + 1);
    bool listed = false;
    const std::string match = FindIgnoringCase(dir, last, &listed);
    if (listed) found = match.empty() ? in : dir + match;
  }
  if (found.empty()) found = WalkIgnoringCase(in);
  r.changed = found != in;
  r.name = std::move(found);
  return r;
}

// stat of a resolved name. When the name as given exists and is no symbolic
// link its lstat is the answer; when nothing matched, the lstat that failed
// answers for stat too (the same path walk, short of the last link).
int StatResolved(const Resolved& r, struct stat* st) {
  if (r.exact && !S_ISLNK(r.st.st_mode)) {
    *st = r.st;
    return 0;
  }
  if (!r.exact && !r.changed) return r.lstatError;
  return ::stat(r.name.c_str(), st) == 0 ? 0 : errno;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  std::string in = NormalizeSeparators(path);
  if (CheckPath(in) != 0) return in;
  return Resolve(std::move(in)).name;
}

bool FileExists(const std::string& path) {
  if (CheckPath(path) != 0) return false;
  struct stat st;
  return StatResolved(Resolve(NormalizeSeparators(path)), &st) == 0 && S_ISREG(st.st_mode);
}

bool ExistsExactly(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

int64_t SizeExactly(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int RemoveExactly(const std::string& path) {
  NameChange change(path);
  if (int rc = change.Begin()) return rc;
  return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool DirectoryExists(const std::string& path) {
  if (CheckPath(path) != 0) return false;
  struct stat st;
  return StatResolved(Resolve(NormalizeSeparators(path)), &st) == 0 && S_ISDIR(st.st_mode);
}

int CreateNewFile(const std::string& path) {
  if (int rc = CheckPath(path)) return rc;
  const std::string name = ResolvePath(path);
  NameChange change(name);
  if (int rc = change.Begin()) return rc;
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  ::close(fd);
  // Someone made the same name in another case meanwhile: the name is taken.
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (FindIgnoringCase(dir, base) != base) {
    ::unlink(name.c_str());
    return EEXIST;
  }
  return 0;
}

int DeleteFile(const std::string& path) {
  if (int rc = CheckPath(path)) return rc;
  std::string name = ResolvePath(path);
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return EACCES;  // read-only
  int fd = -1;
  if (S_ISREG(st.st_mode)) {
    fd = ProbeExclusive(name);
    if (fd < 0) return -fd;
  }
  NameChange change(name);
  int rc = change.Begin();
  if (rc == 0) rc = ::unlink(name.c_str()) == 0 ? 0 : errno;
  if (fd >= 0) ::close(fd);
  return rc;
}

int RenameFile(const std::string& from, const std::string& to) {
  if (int rc = CheckPath(from)) return rc;
  if (int rc = CheckPath(to)) return rc;
  std::string src = ResolvePath(from);
  std::string dst = ResolvePath(to);
  struct stat st;
  if (::lstat(src.c_str(), &st) != 0) return errno;
  bool same = false;
  if (int rc = SameFile(src, dst, &same)) return rc;
  if (same) {
    // Only the letter case changes (or nothing at all): rename to the name as
    // given, inside the resolved directory.
    std::string given = ExtractFilePath(dst) + ExtractFileName(NormalizeSeparators(to));
    if (given == src) return 0;
    if (Exists(given)) return EEXIST;
    dst = given;
  } else if (Exists(dst)) {
    return EEXIST;
  }
  int fd = -1;
  if (S_ISREG(st.st_mode)) {
    fd = ProbeExclusive(src);
    if (fd < 0) return -fd;
  }
  NameChange change(src, dst);
  if (int rc = change.Begin()) {
    if (fd >= 0) ::close(fd);
    return rc;
  }
  int rc = ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
  if (rc == EINVAL || rc == ENOSYS) {
    // No RENAME_NOREPLACE here: link + unlink never replaces either.
    rc = ::link(src.c_str(), dst.c_str()) == 0 ? 0 : errno;
    if (rc == 0) {
      rc = ::unlink(src.c_str()) == 0 ? 0 : errno;
      if (rc != 0) ::unlink(dst.c_str());
    } else if (rc != EEXIST && rc != EXDEV && !same) {
      rc = Exists(dst) ? EEXIST : (::rename(src.c_str(), dst.c_str()) == 0 ? 0 : errno);
    }
  }
  if (rc == EXDEV && S_ISREG(st.st_mode)) {
    rc = CopyNew(fd, dst);
    if (rc == 0 && ::unlink(src.c_str()) != 0) {
      rc = errno;
      ::unlink(dst.c_str());
    }
  }
  if (fd >= 0) ::close(fd);
  return rc;
}

int ReplaceFile(const std::string& from, const std::string& to) {
  if (int rc = CheckPath(from)) return rc;
  if (int rc = CheckPath(to)) return rc;
  std::string src = ResolvePath(from);
  std::string dst = ResolvePath(to);
  int src_fd = ProbeExclusive(src);
  if (src_fd < 0) return -src_fd;
  int dst_fd = -1;
  if (Exists(dst)) {
    dst_fd = ProbeExclusive(dst);
    if (dst_fd < 0) {
      ::close(src_fd);
      return -dst_fd;
    }
  }
  int rc = SyncFd(src_fd, src);
  {
    NameChange change(src, dst);
    if (rc == 0) rc = change.Begin();
    if (rc == 0 && ::rename(src.c_str(), dst.c_str()) != 0) rc = errno;
  }
  if (dst_fd >= 0) ::close(dst_fd);
  ::close(src_fd);
  if (rc != 0) return rc;
  std::string dst_dir = ExtractFileDir(dst);
  std::string src_dir = ExtractFileDir(src);
  rc = FsyncPath(dst_dir, true);
  if (rc == 0 && src_dir != dst_dir) rc = FsyncPath(src_dir, true);
  return rc;
}

int LinkFile(const std::string& from, const std::string& to) {
  if (int rc = CheckPath(from)) return rc;
  if (int rc = CheckPath(to)) return rc;
  std::string src = ResolvePath(from);
  std::string dst = ResolvePath(to);
  if (Exists(dst)) return EEXIST;
  NameChange change(src, dst);
  if (int rc = change.Begin()) return rc;
  return ::link(src.c_str(), dst.c_str()) == 0 ? 0 : errno;
}

int SyncFile(const std::string& path) {
  if (int rc = CheckPath(path)) return rc;
  return FsyncPath(ResolvePath(path), false);
}

int SyncDirectory(const std::string& path) {
  if (path.empty()) return FsyncPath(path, true);
  if (int rc = CheckPath(path)) return rc;
  return FsyncPath(ResolvePath(path), true);
}

int CopyFile(const std::string& from, const std::string& to) {
  if (int rc = CheckPath(from)) return rc;
  if (int rc = CheckPath(to)) return rc;
  File src;
  if (int rc = src.Open(from, false, false)) return rc;
  File dst;
  if (int rc = dst.Create(to)) return rc;  // refuses the source itself: it is open
  std::vector<char> buf(1 << 16);
  int rc = 0;
  for (int64_t pos = 0;;) {
    size_t got = 0, put = 0;
    rc = src.ReadAt(pos, buf.data(), buf.size(), &got);
    if (rc != 0 || got == 0) break;
    rc = dst.WriteAt(pos, buf.data(), got, &put);
    if (rc != 0) break;
    pos += static_cast<int64_t>(got);
  }
  return rc;
}

bool IsReadOnlyOnDisk(const std::string& path, int* error) {
  int rc = CheckPath(path);
  struct stat st {};
  if (rc == 0) rc = StatResolved(Resolve(NormalizeSeparators(path)), &st);
  if (error != nullptr) *error = rc;
  return rc == 0 && (st.st_mode & 0222) == 0;
}

int SetReadOnlyOnDisk(const std::string& path, bool readOnly) {
  if (int rc = CheckPath(path)) return rc;
  std::string name = ResolvePath(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return errno;
  mode_t mode = st.st_mode & 07777;
  mode = readOnly ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return ::chmod(name.c_str(), mode) == 0 ? 0 : errno;
}

std::string CurrentDirectory() {
  std::vector<char> buf(4096);
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
  return ExcludeTrailingSeparator(buf.data());
}

std::string ExpandFileName(const std::string& path) {
  std::string in = NormalizeSeparators(path);
  if (in.empty() || in[0] != '/') in = CurrentDirectory() + "/" + in;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= in.size()) {
    size_t j = in.find('/', i);
    if (j == std::string::npos) j = in.size();
    std::string part = in.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) {
    out += '/';
    out += p;
  }
  if (out.empty() || IsPathSeparator(path.back())) out += '/';
  return out;
}

namespace {
// Index just after the last separator (0 when none).
size_t NameStart(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !IsPathSeparator(path[i - 1])) --i;
  return i;
}
// Index of the extension's dot, or npos.
size_t ExtStart(const std::string& path) {
  size_t start = NameStart(path);
  size_t dot = path.rfind('.');
  return dot != std::string::npos && dot >= start ? dot : std::string::npos;
}
}  // namespace

std::string ExtractFilePath(const std::string& path) {
  return NormalizeSeparators(path.substr(0, NameStart(path)));
}

std::string ExtractFileDir(const std::string& path) {
  std::string dir = ExtractFilePath(path);
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ExtractFileExt(const std::string& path) {
  size_t dot = ExtStart(path);
  return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  size_t dot = ExtStart(path);
  std::string out = NormalizeSeparators(dot == std::string::npos ? path : path.substr(0, dot));
  return out + ext;
}

std::string IncludeTrailingSeparator(const std::string& path) {
  std::string out = NormalizeSeparators(path);
  if (!out.empty() && out.back() != '/') out += '/';
  return out;
}

std::string ExcludeTrailingSeparator(const std::string& path) {
  std::string out = NormalizeSeparators(path);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace platform
