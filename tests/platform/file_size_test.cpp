// The size an exclusive handle keeps known follows its own writes and
// truncations, failed ones included, and matches the file on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "support/file_faults/fault_injection.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using platform::fault::Op;
namespace fault = platform::fault;

TEST(FileSize, ExclusiveHandleFollowsItsWritesAndTruncations) {
  fault::ScopedFaults faults;
  testing_support::TempDir dir;
  const std::string path = dir.Path("s.dat");
  File file;
  ASSERT_EQ(file.Create(path), 0);
  auto check = [&](int64_t expected) {
    int64_t size = -1;
    ASSERT_EQ(file.Size(&size), 0);
    EXPECT_EQ(size, expected);
    EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(path)), expected);
  };
  const std::string data(5000, 'x');
  size_t done = 0;
  check(0);
  ASSERT_EQ(file.WriteAt(100, data.data(), 50, &done), 0);
  check(150);
  ASSERT_EQ(file.WriteAt(10, data.data(), 20, &done), 0);  // inside: no change
  check(150);
  fault::SetMaxTransfer(1000);  // in five pieces
  ASSERT_EQ(file.WriteAt(200, data.data(), 5000, &done), 0);
  check(5200);
  fault::FailNth(Op::kWrite, 1, ENOSPC);
  EXPECT_EQ(file.WriteAt(9000, data.data(), 10, &done), ENOSPC);
  check(5200);
  fault::Reset();
  ASSERT_EQ(file.Truncate(40), 0);
  check(40);
  fault::FailNth(Op::kTruncate, 1, EIO);
  EXPECT_EQ(file.Truncate(0), EIO);
  check(40);
  ASSERT_EQ(file.Truncate(4096), 0);
  check(4096);
  file.Close();
  ASSERT_EQ(file.Open(path, true, true), 0);
  check(4096);
}

}  // namespace
