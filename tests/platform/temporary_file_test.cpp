// A temporary file: no name in its folder, readable and writable, gone with
// its handle; a folder that is not there is an error, not a file elsewhere.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::TempDir;

TEST(TemporaryFile, HoldsBytesWithoutANameAndVanishesWhenClosed) {
  TempDir dir;
  File file;
  ASSERT_EQ(file.OpenTemporary(dir.path()), 0);
  EXPECT_TRUE(dir.List().empty());
  EXPECT_EQ(file.OpenTemporary(dir.path()), EBUSY);
  const char text[] = "before-images";
  size_t done = 0;
  ASSERT_EQ(file.WriteAt(70000, text, sizeof text, &done), 0);
  char back[sizeof text] = {};
  ASSERT_EQ(file.ReadAt(70000, back, sizeof back, &done), 0);
  EXPECT_EQ(done, sizeof back);
  EXPECT_EQ(std::memcmp(back, text, sizeof text), 0);
  file.Close();
  EXPECT_TRUE(dir.List().empty());
}

TEST(TemporaryFile, AMissingFolderIsAnError) {
  TempDir dir;
  File file;
  EXPECT_NE(file.OpenTemporary(dir.Path("missing")), 0);
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
