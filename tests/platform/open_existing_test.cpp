// Opening an existing file in one go (OpenExisting), and the look-ups that
// answer from what resolving the name already learnt: symbolic links,
// missing names, names in another case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::TempDir;

class OpenExisting : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(OpenExisting, OpensWritableUnlessTheFileIsReadOnlyOnDisk) {
  const std::string writable = dir_.Write("w.dat", "w");
  const std::string readOnly = dir_.Write("r.dat", "r");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(::mkdir(dir_.Path("Sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir_.Path("pipe").c_str(), 0644), 0);
  struct Case {
    std::string path;
    bool askWritable;
    int error;
    bool noFile;
    bool readOnlyOnDisk;
    bool writable;  // the handle writes
  };
  const Case cases[] = {
      {writable, true, 0, false, false, true},
      {dir_.Path("W.DAT"), true, 0, false, false, true},  // another case
      {writable, false, 0, false, false, false},
      {readOnly, true, 0, false, true, false},
      {dir_.Path("R.dat"), true, 0, false, true, false},
      {dir_.Path("missing.dat"), true, ENOENT, true, false, false},
      {dir_.Path("w.dat/x.dat"), true, ENOTDIR, true, false, false},  // a file used as a folder
      {dir_.Path("sub"), true, EISDIR, true, false, false},
      {dir_.Path("pipe"), true, EINVAL, true, false, false},  // refused without waiting for a writer
      {"", true, ENOENT, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.askWritable ? " writable" : " read-only"));
    File f;
    File::Found found;
    EXPECT_EQ(f.OpenExisting(c.path, c.askWritable, false, &found), c.error);
    EXPECT_EQ(found.noFile, c.noFile);
    EXPECT_EQ(found.readOnlyOnDisk, c.readOnlyOnDisk);
    EXPECT_EQ(f.IsOpen(), c.error == 0);
    if (!f.IsOpen()) continue;
    EXPECT_EQ(f.writable(), c.writable);
    size_t done = 0;
    EXPECT_EQ(f.WriteAt(1, "x", 1, &done), c.writable ? 0 : EBADF);
    // Locks work on either descriptor: write locks need it read-write.
    EXPECT_TRUE(f.Lock(100, 1));
  }
  // Open keeps refusing to write a file read-only on disk.
  File f;
  EXPECT_EQ(f.Open(readOnly, true, false), EACCES);
  EXPECT_EQ(f.Open(dir_.Path("pipe"), false, false), EINVAL);
}

TEST_F(OpenExisting, ShareModesHoldForTheOneGoOpen) {
  const std::string path = dir_.Write("s.dat", "s");
  File::Found found;
  File shared;
  ASSERT_EQ(shared.OpenExisting(path, true, false, &found), 0);
  File other;
  EXPECT_EQ(other.OpenExisting(dir_.Path("S.DAT"), true, true, &found), EWOULDBLOCK);
  EXPECT_FALSE(found.noFile);
  EXPECT_EQ(other.OpenExisting(path, true, false, &found), 0);
}

TEST_F(OpenExisting, LookUpsFollowSymbolicLinks) {
  const std::string file = dir_.Write("f.dat", "f");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_EQ(::symlink(file.c_str(), dir_.Path("link.dat").c_str()), 0);
  ASSERT_EQ(::symlink(dir_.Path("gone.dat").c_str(), dir_.Path("dangling.dat").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.Path("d").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(dir_.Path("d").c_str(), dir_.Path("dirlink").c_str()), 0);

  EXPECT_TRUE(platform::FileExists(dir_.Path("link.dat")));
  EXPECT_TRUE(platform::FileExists(dir_.Path("LINK.DAT")));
  EXPECT_TRUE(platform::IsReadOnlyOnDisk(dir_.Path("link.dat")));  // the target's mode, not the link's
  EXPECT_FALSE(platform::FileExists(dir_.Path("dangling.dat")));
  int error = 0;
  EXPECT_FALSE(platform::IsReadOnlyOnDisk(dir_.Path("dangling.dat"), &error));
  EXPECT_EQ(error, ENOENT);
  EXPECT_TRUE(platform::DirectoryExists(dir_.Path("dirlink")));
  EXPECT_FALSE(platform::FileExists(dir_.Path("dirlink")));

  File f;
  File::Found found;
  EXPECT_EQ(f.OpenExisting(dir_.Path("link.dat"), true, false, &found), 0);
  EXPECT_TRUE(found.readOnlyOnDisk);
  EXPECT_EQ(f.path(), dir_.Path("link.dat"));
  File g;
  EXPECT_EQ(g.OpenExisting(dir_.Path("dangling.dat"), true, false, &found), ENOENT);
  EXPECT_TRUE(found.noFile);
}

TEST_F(OpenExisting, MissingNamesResolveInTheirFolder) {
  ASSERT_EQ(::mkdir(dir_.Path("Data").c_str(), 0755), 0);
  dir_.Write("Data/One.dat", "1");
  struct Case {
    const char* given;
    const char* resolved;
    bool exists;
  };
  const Case cases[] = {
      {"Data/one.DAT", "Data/One.dat", true},   // only the last name differs
      {"DATA/ONE.DAT", "Data/One.dat", true},   // the folder too
      {"Data/two.dat", "Data/two.dat", false},  // missing: as given
      {"DATA/two.dat", "Data/two.dat", false},  // in a folder found in another case
      {"none/one.dat", "none/one.dat", false},  // in a folder that is nowhere
      {"Data/One.dat/x", "Data/One.dat/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(platform::ResolvePath(dir_.Path(c.given)), dir_.Path(c.resolved));
    EXPECT_EQ(platform::FileExists(dir_.Path(c.given)), c.exists);
  }
  EXPECT_TRUE(platform::DirectoryExists(dir_.Path("data")));
  // Relative names resolve in the current directory.
  testing_support::ScopedCurrentDirectory here(dir_.Path("Data"));
  EXPECT_EQ(platform::ResolvePath("ONE.DAT"), "One.dat");
  EXPECT_TRUE(platform::FileExists("one.dat"));
  EXPECT_EQ(platform::ResolvePath("two.dat"), "two.dat");
}

}  // namespace
