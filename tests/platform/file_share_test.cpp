// Share modes: exclusive opens keep every other open out, shared opens keep
// exclusive ones out, inside one process and across processes, also for a
// file that is read-only on disk; create-always never harms a file that is
// open elsewhere.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "open_in_child.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::TempDir;

// The first open is made with first_exclusive and held while the second is tried. Both opens ask
// for the same write access, which follows read_only_on_disk, so a row varies just the sharing and
// the mode on disk.
struct ShareCase {
  const char* name;
  bool first_exclusive;
  bool second_exclusive;
  bool read_only_on_disk;
  int expected;  // errno of the second open
};

// Shown by its name in test names and failures.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

// The eight rows cover the combinations of the three flags. A second open succeeds only when both
// sides are shared, and the mode on disk makes no difference to that.
const ShareCase kShareCases[] = {
    {"SharedThenShared", false, false, false, 0},
    {"SharedThenExclusive", false, true, false, EWOULDBLOCK},
    {"ExclusiveThenShared", true, false, false, EWOULDBLOCK},
    {"ExclusiveThenExclusive", true, true, false, EWOULDBLOCK},
    {"ReadOnlyDiskSharedThenShared", false, false, true, 0},
    {"ReadOnlyDiskSharedThenExclusive", false, true, true, EWOULDBLOCK},
    {"ReadOnlyDiskExclusiveThenShared", true, false, true, EWOULDBLOCK},
    {"ReadOnlyDiskExclusiveThenExclusive", true, true, true, EWOULDBLOCK},
};

class ShareMode : public ::testing::TestWithParam<ShareCase> {
 protected:
  void SetUp() override {
    path_ = dir_.Write("t.dat", "bytes");
    // The mode changes after the file has its contents, because 0444 takes away the write bits.
    if (GetParam().read_only_on_disk) {
      ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    }
    // Asking for write access to a 0444 file gives EACCES, which would hide the share result, so
    // the read-only rows open for reading.
    writable_ = !GetParam().read_only_on_disk;
  }
  TempDir dir_;
  std::string path_;
  bool writable_ = true;
};

TEST_P(ShareMode, InOneProcess) {
  const ShareCase& c = GetParam();
  File first, second;
  ASSERT_EQ(first.Open(path_, writable_, c.first_exclusive), 0);
  EXPECT_EQ(second.Open(path_, writable_, c.second_exclusive), c.expected);
  // A refused open must leave the handle closed, not half open.
  EXPECT_EQ(second.IsOpen(), c.expected == 0);
  first.Close();
  // In SharedThenShared the second handle is open here, and opening it again without this Close
  // would give EBUSY. In the refused rows it closes a handle that never opened.
  second.Close();
  EXPECT_EQ(second.Open(path_, writable_, c.second_exclusive), 0);  // free again
}

TEST_P(ShareMode, AcrossProcesses) {
  const ShareCase& c = GetParam();
  OpenInChild first(path_, writable_, c.first_exclusive);
  // Without this check a child that failed to open the file would look like a missing share
  // conflict.
  ASSERT_TRUE(first.Holds());
  File second;
  EXPECT_EQ(second.Open(path_, writable_, c.second_exclusive), c.expected);
  second.Close();
  // 128 plus the signal number is the shell convention for death by a signal, 137 for SIGKILL. A
  // process killed this way runs no cleanup of its own, so the open that follows shows that its
  // death alone frees the file.
  EXPECT_EQ(first.Kill(), 128 + SIGKILL);
  EXPECT_EQ(second.Open(path_, writable_, c.second_exclusive), 0);
}

// The row names become the test name suffixes, so they must be unique and made of letters, digits
// or underscores. Two tests over eight rows give 16 tests.
INSTANTIATE_TEST_SUITE_P(Modes, ShareMode, ::testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FileOpen : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(FileOpen, CreateAlwaysOverAFileOpenElsewhereFailsAndKeepsItsBytes) {
  // The explicit length keeps the zero byte and the 0xff after it: 14 characters of text plus 2.
  // Without it the string would end at 14.
  const std::string bytes("important data\0\xff", 16);
  std::string path = dir_.Write("t.dat", bytes);
  for (bool exclusive : {false, true}) {
    // Both handles live for one pass, so the holder is released before the next pass opens the
    // file in the other mode.
    File holder, creator;
    ASSERT_EQ(holder.Open(path, false, exclusive), 0);
    EXPECT_EQ(creator.Create(path), EWOULDBLOCK);
    EXPECT_FALSE(creator.IsOpen());
    EXPECT_EQ(dir_.Read("t.dat"), bytes);
  }
  OpenInChild holder(path, false, false);
  ASSERT_TRUE(holder.Holds());
  File creator;
  EXPECT_EQ(creator.Create(path), EWOULDBLOCK);
  EXPECT_EQ(dir_.Read("t.dat"), bytes);
  holder.Kill();
  ASSERT_EQ(creator.Create(path), 0);  // nobody holds it now: emptied
  EXPECT_EQ(dir_.Read("t.dat"), "");
}

TEST_F(FileOpen, CreateAlwaysMakesAnEmptyExclusiveWritableFile) {
  std::string path = dir_.Path("new.dat");
  File f;
  ASSERT_EQ(f.Create(path), 0);
  EXPECT_TRUE(f.writable());
  EXPECT_TRUE(f.exclusive());
  File other;
  EXPECT_EQ(other.Open(path, false, false), EWOULDBLOCK);
  size_t done = 0;
  ASSERT_EQ(f.WriteAt(0, "abc", 3, &done), 0);
  f.Close();
  ASSERT_EQ(f.Create(path), 0);  // over a closed file: truncated
  // Starting at -1 keeps an output that was never set from passing as the expected 0.
  int64_t size = -1;
  ASSERT_EQ(f.Size(&size), 0);
  EXPECT_EQ(size, 0);
}

TEST_F(FileOpen, CreateAlwaysRefusesAFileReadOnlyOnDisk) {
  std::string path = dir_.Write("ro.dat", "keep");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  File f;
  // The refusal has to come before any truncation, which is why the contents are read back
  // afterwards.
  EXPECT_EQ(f.Create(path), EACCES);
  EXPECT_EQ(dir_.Read("ro.dat"), "keep");
}

TEST_F(FileOpen, WritingAFileReadOnlyOnDiskIsRefusedReadingIsNot) {
  std::string path = dir_.Write("ro.dat", "keep");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  File f;
  EXPECT_EQ(f.Open(path, true, false), EACCES);  // we run as root: checked by mode
  ASSERT_EQ(f.Open(path, false, false), 0);
  size_t done = 0;
  // The file was opened for reading, so the write fails on the handle with EBADF, not on the
  // file's mode with EACCES.
  EXPECT_EQ(f.WriteAt(0, "x", 1, &done), EBADF);
  EXPECT_EQ(dir_.Read("ro.dat"), "keep");
}

TEST_F(FileOpen, MissingFilesDirectoriesAndSecondOpens) {
  // One handle goes through the whole row of failures. Had one of them left it open, the next call
  // would report EBUSY instead of its own error.
  File f;
  EXPECT_EQ(f.Open(dir_.Path("missing.dat"), false, false), ENOENT);
  EXPECT_EQ(f.Open(dir_.Path("nodir/x.dat"), false, false), ENOENT);
  EXPECT_EQ(f.Create(dir_.Path("nodir/x.dat")), ENOENT);
  EXPECT_EQ(f.Open(dir_.path(), false, false), EISDIR);
  EXPECT_EQ(f.Open("", false, false), ENOENT);
  // The name holds a zero byte in the middle. Passed on as a C string it would be cut to "a" and
  // name another file, so it is refused.
  EXPECT_EQ(f.Open(dir_.Path(std::string("a\0b", 3)), false, false), EINVAL);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.fd(), -1);
  std::string path = dir_.Write("t.dat", "x");
  ASSERT_EQ(f.Open(path, false, false), 0);
  // EBUSY is about this handle already being open. Two shared opens would not conflict, so
  // EWOULDBLOCK would be the wrong answer here.
  EXPECT_EQ(f.Open(path, false, false), EBUSY);
  EXPECT_EQ(f.Create(path), EBUSY);
}

TEST_F(FileOpen, EveryHandleHasItsOwnCloseOnExecDescriptor) {
  std::string path = dir_.Write("t.dat", "x");
  File a, b;
  ASSERT_EQ(a.Open(path, true, false), 0);
  ASSERT_EQ(b.Open(path, false, false), 0);
  EXPECT_NE(a.fd(), b.fd());
  EXPECT_TRUE(::fcntl(a.fd(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(::fcntl(b.fd(), F_GETFD) & FD_CLOEXEC);
  // Writable on disk: O_RDWR even for the reading handle (write locks need it).
  EXPECT_EQ(::fcntl(a.fd(), F_GETFL) & O_ACCMODE, O_RDWR);
  EXPECT_EQ(::fcntl(b.fd(), F_GETFL) & O_ACCMODE, O_RDWR);
}

TEST_F(FileOpen, PathsLongerThan255CharactersWorkTooLongOnesAreRefused) {
  std::string dir = dir_.path();
  // A pass adds 61 characters, so a base of 20 grows to 81, 142, 203, 264 and 325. Each name stays
  // far below the usual limit of 255 for a single name, and only the whole path is long.
  while (dir.size() < 300) {
    dir += "/" + std::string(60, 'd');
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  }
  std::string path = dir + "/" + std::string(100, 'f') + ".dat";
  File f;
  ASSERT_EQ(f.Create(path), 0);
  f.Close();
  ASSERT_EQ(f.Open(path, false, false), 0);
  EXPECT_EQ(f.path(), path);
  f.Close();
  // The last name alone has kMaxPath characters, so the whole path exceeds the limit however short
  // the directory is.
  std::string too_long = dir_.path() + "/" + std::string(platform::kMaxPath, 'x');
  EXPECT_EQ(f.Create(too_long), ENAMETOOLONG);
  EXPECT_EQ(f.Open(too_long, false, false), ENAMETOOLONG);
  EXPECT_EQ(platform::DeleteFile(too_long), ENAMETOOLONG);
  // FileExists is called without a way to report an error, so a path that is too long simply
  // counts as no file.
  EXPECT_FALSE(platform::FileExists(too_long));
}

}  // namespace
