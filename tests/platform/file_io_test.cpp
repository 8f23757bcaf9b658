// Positional reads and writes, truncation, the retry loops over short
// transfers and EINTR, and the failure-injection hook.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "support/file_faults/fault_injection.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using platform::fault::Op;
using testing_support::TempDir;
namespace fault = platform::fault;

// Steps by 131, which is odd, so the bytes take all 256 values before they repeat: 7, 138, 13 and
// so on. Data moved by a few bytes then compares as different.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return s;
}

// Gives each test a new, open file. Members are destroyed in reverse order, so file_ goes before
// the directory that holds it, and faults_ outlives both.
class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.Path("t.dat");
    ASSERT_EQ(file_.Create(path_), 0);
  }
  int64_t Size() {
    // Starts at -1 so that a failed call cannot look like an empty file. EXPECT is used because
    // ASSERT needs a function returning void.
    int64_t size = -1;
    EXPECT_EQ(file_.Size(&size), 0);
    return size;
  }
  fault::ScopedFaults faults_;
  TempDir dir_;
  std::string path_;
  File file_;
};

TEST_F(FileIo, WritesAndReadsAtPositions) {
  size_t done = 0;
  // Writing at 10 leaves a gap that reads back as zeros, so the size is 10 + 5 = 15.
  ASSERT_EQ(file_.WriteAt(10, "hello", 5, &done), 0);
  EXPECT_EQ(done, 5u);
  EXPECT_EQ(Size(), 15);
  char buf[32] = {};
  ASSERT_EQ(file_.ReadAt(0, buf, sizeof buf, &done), 0);
  EXPECT_EQ(done, 15u);  // short only at the end of the file
  EXPECT_EQ(std::string(buf, 15), std::string(10, '\0') + "hello");
  // At or past the end a read succeeds with 0 bytes.
  ASSERT_EQ(file_.ReadAt(15, buf, 4, &done), 0);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(file_.ReadAt(1000, buf, 4, &done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file_.ReadAt(-1, buf, 4, &done), EINVAL);
  EXPECT_EQ(file_.WriteAt(-1, buf, 4, &done), EINVAL);
}

TEST_F(FileIo, AWriteOfNothingNeverTruncates) {
  size_t done = 0;
  ASSERT_EQ(file_.WriteAt(0, "0123456789", 10, &done), 0);
  EXPECT_EQ(file_.WriteAt(3, "", 0, &done), 0);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(Size(), 10);
  ASSERT_EQ(file_.Truncate(3), 0);  // truncation is its own operation
  EXPECT_EQ(Size(), 3);
  ASSERT_EQ(file_.Truncate(100), 0);  // and can extend
  EXPECT_EQ(Size(), 100);
  EXPECT_EQ(file_.Truncate(-1), EINVAL);
  ASSERT_EQ(file_.Sync(), 0);
}

TEST_F(FileIo, AReadOnlyHandleRefusesWritesAndTruncation) {
  size_t done = 0;
  ASSERT_EQ(file_.WriteAt(0, "abc", 3, &done), 0);
  file_.Close();
  ASSERT_EQ(file_.Open(path_, false, false), 0);
  EXPECT_EQ(file_.WriteAt(0, "x", 1, &done), EBADF);
  EXPECT_EQ(file_.Truncate(0), EBADF);
  EXPECT_EQ(dir_.Read("t.dat"), "abc");
}

TEST_F(FileIo, AClosedHandleRefusesEverything) {
  file_.Close();
  file_.Close();  // twice is harmless
  char buf[4];
  // Starts non-zero to show that a refused call still sets the count to 0.
  size_t done = 7;
  int64_t size = 7;
  EXPECT_EQ(file_.ReadAt(0, buf, 4, &done), EBADF);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file_.WriteAt(0, buf, 4, &done), EBADF);
  EXPECT_EQ(file_.Truncate(0), EBADF);
  EXPECT_EQ(file_.Size(&size), EBADF);
  EXPECT_EQ(file_.Sync(), EBADF);
  EXPECT_FALSE(file_.Unlock(0, 1));
}

// The loops must finish a transfer that the system hands out in pieces and
// interrupts now and then.
TEST_F(FileIo, ShortTransfersAndInterruptsAreRetried) {
  const std::string data = Pattern(100000);
  // The caps split 100000 bytes into at least 100000, 33334, 25 and 2 pieces, the last being 65537
  // + 34463.
  for (size_t cap : {1u, 3u, 4096u, 65537u}) {
    SCOPED_TRACE(cap);
    fault::SetMaxTransfer(cap);
    fault::InterruptNext(5);
    size_t done = 0;
    ASSERT_EQ(file_.WriteAt(7, data.data(), data.size(), &done), 0);
    EXPECT_EQ(done, data.size());
    fault::InterruptNext(5);
    // Asks for 50 bytes more than the file holds, so the loop must also stop at the end of the
    // file.
    std::string back(data.size() + 50, 'z');
    ASSERT_EQ(file_.ReadAt(7, back.data(), back.size(), &done), 0);
    EXPECT_EQ(done, data.size());
    back.resize(done);
    EXPECT_EQ(back, data);
    fault::InterruptNext(3);
    ASSERT_EQ(file_.Truncate(0), 0);
    fault::Reset();
    ASSERT_EQ(Size(), 0);
  }
}

TEST_F(FileIo, TheHookFailsTheNthCallOfAnOperation) {
  size_t done = 9;
  char buf[4];
  fault::FailNth(Op::kWrite, 2, ENOSPC);
  EXPECT_EQ(file_.WriteAt(0, "a", 1, &done), 0);
  // The failed write leaves position 1 free for the next one, so the file ends as "ac".
  EXPECT_EQ(file_.WriteAt(1, "b", 1, &done), ENOSPC);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file_.WriteAt(1, "c", 1, &done), 0);  // once only
  EXPECT_EQ(dir_.Read("t.dat"), "ac");

  fault::FailNth(Op::kRead, 1, EIO, 2);
  EXPECT_EQ(file_.ReadAt(0, buf, 2, &done), EIO);
  EXPECT_EQ(file_.ReadAt(0, buf, 2, &done), EIO);
  EXPECT_EQ(file_.ReadAt(0, buf, 2, &done), 0);

  fault::FailNth(Op::kTruncate, 1, EIO);
  EXPECT_EQ(file_.Truncate(0), EIO);
  EXPECT_EQ(Size(), 2);

  fault::FailNth(Op::kSync, 1, EIO);
  EXPECT_EQ(file_.Sync(), EIO);

  fault::FailNth(Op::kLock, 3, EACCES, -1);  // the third and every later one
  EXPECT_TRUE(file_.Lock(0x7FFFFFFF, 1));
  EXPECT_TRUE(file_.Lock(0x7FFFFFFE, 1));
  // Lock returns only a bool and leaves the reason in errno, cleared here so that an old value
  // cannot pass.
  errno = 0;
  EXPECT_FALSE(file_.Lock(0x7FFFFFFD, 1));
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(file_.Lock(0x7FFFFFFC, 1));
  EXPECT_EQ(file_.HeldRanges(), 2u);

  fault::FailNth(Op::kUnlock, 1, EIO);
  EXPECT_FALSE(file_.Unlock(0x7FFFFFFF, 1));  // a failed release keeps the lock
  EXPECT_EQ(file_.HeldRanges(), 2u);
  EXPECT_TRUE(file_.Unlock(0x7FFFFFFF, 1));

  // The sum is 1 write, 2 reads, 1 truncation, 1 sync, 2 locks and 1 unlock. Calls counts failed
  // calls too.
  EXPECT_EQ(fault::Injected(), 8);
  EXPECT_EQ(fault::Calls(Op::kWrite), 3);
  EXPECT_EQ(fault::Calls(Op::kRead), 3);
  fault::Reset();
  EXPECT_EQ(fault::Calls(Op::kWrite), 0);
  // Reset clears faults and counters but releases no locks.
  EXPECT_FALSE(file_.Lock(0x7FFFFFFE, 1));  // still held by this handle: refused
  EXPECT_TRUE(file_.Lock(0x7FFFFFFD, 1));   // the hook is gone
}

TEST_F(FileIo, CopyReportsAFailedReadOrWrite) {
  size_t done = 0;
  const std::string data = Pattern(200000);
  ASSERT_EQ(file_.WriteAt(0, data.data(), data.size(), &done), 0);
  file_.Close();
  std::string copy = dir_.Path("copy.dat");
  // The error codes appear only if enough calls are made to reach the armed one, so a much smaller
  // source could leave a fault unfired.
  fault::FailNth(Op::kRead, 2, EIO);
  EXPECT_EQ(platform::CopyFile(path_, copy), EIO);
  fault::FailNth(Op::kWrite, 3, ENOSPC);
  EXPECT_EQ(platform::CopyFile(path_, copy), ENOSPC);
  fault::Reset();
  // Uses the same target as the failed copies: whatever they left there must not hinder a new one.
  ASSERT_EQ(platform::CopyFile(path_, copy), 0);
  EXPECT_EQ(dir_.Read("copy.dat"), data);
  EXPECT_EQ(dir_.Read("t.dat"), data);
}

}  // namespace
