// File-system services: case-insensitive names for every operation, delete
// and rename of open files, rename that never replaces (also across file
// systems), ReplaceFile, CopyFile, read-only on disk, and the path helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_system.h"
#include "open_in_child.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the tests can compare the complete directory
// listing.
class FileSystem : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(FileSystem, EveryOperationResolvesNamesIgnoringCase) {
  std::string made = dir_.Write("type1.dat", "data");
  File f;
  ASSERT_EQ(f.Open(dir_.Path("type1.DAT"), true, false), 0);
  // The handle reports the spelling found on disk, not the one it was asked for.
  EXPECT_EQ(f.path(), made);
  f.Close();
  EXPECT_TRUE(platform::FileExists(dir_.Path("TYPE1.dat")));
  // A name that is merely the beginning of an existing one must not match.
  EXPECT_FALSE(platform::FileExists(dir_.Path("type1.da")));
  EXPECT_EQ(platform::ResolvePath(dir_.Path("Type1.Dat")), made);

  // Create-always reuses the file that differs only in case.
  ASSERT_EQ(f.Create(dir_.Path("TYPE1.DAT")), 0);
  EXPECT_EQ(f.path(), made);
  f.Close();
  EXPECT_EQ(dir_.List(), Names{"type1.dat"});
  EXPECT_EQ(dir_.Read("type1.dat"), "");

  // A name that exists nowhere is created as given.
  ASSERT_EQ(f.Create(dir_.Path("type1.IDX")), 0);
  f.Close();
  // The expected lists are in byte order, where capitals come first: 'I' in "type1.IDX" sorts
  // before 'd' in "type1.dat".
  EXPECT_EQ(dir_.List(), (Names{"type1.IDX", "type1.dat"}));

  // Rename resolves its source; a target differing only in case is "existing".
  dir_.Write("type2.dat", "two");
  // "Type1.Dat" resolves to the existing type1.dat, so the rename is refused although no file has
  // exactly that spelling.
  EXPECT_EQ(platform::RenameFile(dir_.Path("TYPE2.DAT"), dir_.Path("Type1.Dat")), EEXIST);
  ASSERT_EQ(platform::RenameFile(dir_.Path("TYPE2.DAT"), dir_.Path("Type3.Dat")), 0);
  EXPECT_EQ(dir_.List(), (Names{"Type3.Dat", "type1.IDX", "type1.dat"}));
  // Changing only the letter case of a name is a rename like any other.
  ASSERT_EQ(platform::RenameFile(dir_.Path("type3.dat"), dir_.Path("TYPE3.DAT")), 0);
  EXPECT_EQ(dir_.List(), (Names{"TYPE3.DAT", "type1.IDX", "type1.dat"}));
  // The source resolves to TYPE3.DAT, which is also the target. Renaming a file to its present
  // name succeeds and does not count as hitting an existing file.
  EXPECT_EQ(platform::RenameFile(dir_.Path("type3.dat"), dir_.Path("TYPE3.DAT")), 0);

  ASSERT_EQ(platform::DeleteFile(dir_.Path("TYPE1.idx")), 0);
  EXPECT_EQ(platform::DeleteFile(dir_.Path("TYPE1.idx")), ENOENT);
  // The target resolves to type1.dat, which Create emptied above. The copy fills that file and
  // keeps its spelling, and "two" is the text first written to type2.dat.
  ASSERT_EQ(platform::CopyFile(dir_.Path("Type3.dat"), dir_.Path("TYPE1.DAT")), 0);
  EXPECT_EQ(dir_.List(), (Names{"TYPE3.DAT", "type1.dat"}));
  EXPECT_EQ(dir_.Read("type1.dat"), "two");
  EXPECT_FALSE(platform::IsReadOnlyOnDisk(dir_.Path("Type1.dat")));
}

TEST_F(FileSystem, DirectoriesResolveIgnoringCaseAndBothSeparatorsWork) {
  ASSERT_EQ(::mkdir(dir_.Path("Data").c_str(), 0755), 0);
  std::string made = dir_.Write("Data/defaults.dat", "d");
  // The backslashes become slashes and both the folder and the file take their spelling from disk.
  EXPECT_EQ(platform::ResolvePath(dir_.path() + "\\DATA\\DEFAULTS.DAT"), made);
  File f;
  ASSERT_EQ(f.Open(dir_.path() + "\\data\\Defaults.dat", false, false), 0);
  EXPECT_EQ(f.path(), made);
  f.Close();
  ASSERT_EQ(f.Create(dir_.path() + "/data\\new.dat"), 0);
  // Only the part that exists is corrected: "data" becomes "Data", while the new file name stays
  // as given.
  EXPECT_EQ(f.path(), dir_.Path("Data/new.dat"));
  // Relative names resolve against the current directory.
  ScopedCurrentDirectory cd(dir_.path());
  EXPECT_TRUE(platform::FileExists("DATA\\DEFAULTS.dat"));
  // The result stays relative; resolving a name does not turn it into an absolute path.
  EXPECT_EQ(platform::ResolvePath("data/DEFAULTS.DAT"), "Data/defaults.dat");
  // Dots are kept here, unlike in ExpandFileName, which folds them. Both spellings of the folder
  // are corrected around the "..", and the missing x.dat stays as given.
  EXPECT_EQ(platform::ResolvePath("./data/../DATA/x.dat"), "./Data/../Data/x.dat");
  EXPECT_EQ(platform::CurrentDirectory(), dir_.path());
}

TEST_F(FileSystem, AnExactMatchWinsAndAnAmbiguousNameStaysAsGiven) {
  dir_.Write("a.dat", "lower");
  dir_.Write("A.DAT", "upper");
  EXPECT_EQ(platform::ResolvePath(dir_.Path("A.DAT")), dir_.Path("A.DAT"));
  EXPECT_EQ(platform::ResolvePath(dir_.Path("a.dat")), dir_.Path("a.dat"));
  // "A.dat" matches both files when case is ignored and neither exactly. With no reason to prefer
  // one, the name is returned unchanged, and so it names no file.
  EXPECT_EQ(platform::ResolvePath(dir_.Path("A.dat")), dir_.Path("A.dat"));
  EXPECT_FALSE(platform::FileExists(dir_.Path("A.dat")));
  EXPECT_EQ(platform::ResolvePath(dir_.Path("nowhere/X.dat")), dir_.Path("nowhere/X.dat"));
}

TEST_F(FileSystem, DeleteAndRenameRefuseAFileOpenElsewhere) {
  std::string path = dir_.Write("t.dat", "x");
  // Even a shared handle opened for reading blocks these operations, not just an exclusive one.
  for (bool exclusive : {false, true}) {
    File f;
    ASSERT_EQ(f.Open(path, false, exclusive), 0);
    EXPECT_EQ(platform::DeleteFile(path), EWOULDBLOCK);
    EXPECT_EQ(platform::RenameFile(path, dir_.Path("u.dat")), EWOULDBLOCK);
    // Here the open file is the source of the replacement; ReplaceFileSwapsInTheNewFile covers an
    // open target.
    EXPECT_EQ(platform::ReplaceFile(path, dir_.Path("u.dat")), EWOULDBLOCK);
  }
  OpenInChild holder(path, false, false);
  ASSERT_TRUE(holder.Holds());
  EXPECT_EQ(platform::DeleteFile(path), EWOULDBLOCK);
  EXPECT_EQ(platform::RenameFile(path, dir_.Path("u.dat")), EWOULDBLOCK);
  // The refused renames must leave no trace of u.dat behind.
  EXPECT_EQ(dir_.List(), Names{"t.dat"});
  holder.Kill();
  ASSERT_EQ(platform::RenameFile(path, dir_.Path("u.dat")), 0);
  ASSERT_EQ(platform::DeleteFile(dir_.Path("u.dat")), 0);
  EXPECT_EQ(dir_.List(), Names{});
}

TEST_F(FileSystem, DeleteRefusesReadOnlyFilesDirectoriesAndMissingOnes) {
  std::string path = dir_.Write("ro.dat", "x");
  ASSERT_EQ(platform::SetReadOnlyOnDisk(path, true), 0);
  EXPECT_TRUE(platform::IsReadOnlyOnDisk(path));
  // POSIX unlink goes by the permissions of the directory, not of the file, so this refusal has to
  // come from looking at the file's own mode.
  EXPECT_EQ(platform::DeleteFile(path), EACCES);
  ASSERT_EQ(platform::SetReadOnlyOnDisk(path, false), 0);
  EXPECT_FALSE(platform::IsReadOnlyOnDisk(path));
  EXPECT_EQ(platform::DeleteFile(path), 0);
  EXPECT_EQ(platform::DeleteFile(path), ENOENT);
  EXPECT_EQ(platform::DeleteFile(dir_.path()), EISDIR);
}

// The plain POSIX rename silently replaces an existing target, so the EEXIST results here are a
// rule of RenameFile itself. The contents are read back to show that neither file was touched.
TEST_F(FileSystem, RenameNeverReplaces) {
  std::string a = dir_.Write("a.dat", "A");
  std::string b = dir_.Write("b.dat", "B");
  EXPECT_EQ(platform::RenameFile(a, b), EEXIST);
  EXPECT_EQ(platform::RenameFile(a, dir_.Path("B.DAT")), EEXIST);
  EXPECT_EQ(platform::RenameFile(dir_.Path("missing.dat"), dir_.Path("c.dat")), ENOENT);
  EXPECT_EQ(dir_.Read("a.dat"), "A");
  EXPECT_EQ(dir_.Read("b.dat"), "B");
}

TEST_F(FileSystem, RenameMovesAcrossFileSystems) {
  struct stat here, there;
  ASSERT_EQ(::stat(dir_.path().c_str(), &here), 0);
  // Different st_dev values prove that the two directories lie on different file systems. On a
  // single one the test would exercise just the ordinary rename.
  if (::stat("/dev/shm", &there) != 0 || there.st_dev == here.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  TempDir other("/dev/shm");
  std::string from = other.Write("t.dat", std::string(300000, 'q'));
  // The mode is set explicitly so that the check at the end can tell whether the move carried it
  // over to the new file.
  ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
  dir_.Write("taken.dat", "keep");
  // The rule against replacing holds on this path too, again with a target that differs only in
  // case.
  EXPECT_EQ(platform::RenameFile(from, dir_.Path("TAKEN.DAT")), EEXIST);
  {
    // The inner block closes this handle before the rename is tried again; left open, it would
    // block that one as well.
    File open;
    ASSERT_EQ(open.Open(from, false, false), 0);
    EXPECT_EQ(platform::RenameFile(from, dir_.Path("moved.dat")), EWOULDBLOCK);
  }
  ASSERT_EQ(platform::RenameFile(from, dir_.Path("moved.dat")), 0);
  // A move between file systems has to remove its source once the data has arrived, or the file
  // would exist twice.
  EXPECT_EQ(other.List(), Names{});
  EXPECT_EQ(dir_.Read("moved.dat"), std::string(300000, 'q'));
  EXPECT_EQ(dir_.Read("taken.dat"), "keep");
  struct stat st;
  ASSERT_EQ(::stat(dir_.Path("moved.dat").c_str(), &st), 0);
  // The mask drops the file type bits, which st_mode also carries, and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // ReplaceFile must stay atomic: it refuses to cross file systems.
  std::string back = other.Write("x.dat", "x");
  EXPECT_EQ(platform::ReplaceFile(back, dir_.Path("moved.dat")), EXDEV);
}

TEST_F(FileSystem, ReplaceFileSwapsInTheNewFile) {
  std::string old_file = dir_.Write("Type1.dat", "old");
  std::string new_file = dir_.Write("TMP0.DAT", "new");
  {
    // The handle must be closed by the end of this block, or the replacement after it would be
    // refused too.
    File f;
    ASSERT_EQ(f.Open(old_file, false, false), 0);
    EXPECT_EQ(platform::ReplaceFile(new_file, old_file), EWOULDBLOCK);  // target open
  }
  ASSERT_EQ(platform::ReplaceFile(dir_.Path("tmp0.dat"), dir_.Path("TYPE1.DAT")), 0);
  EXPECT_EQ(dir_.List(), Names{"Type1.dat"});  // the case variant was replaced
  EXPECT_EQ(dir_.Read("Type1.dat"), "new");
  // With no file at the target, ReplaceFile acts as a rename: Type1.dat is gone and fresh.dat is
  // the one file left.
  ASSERT_EQ(platform::ReplaceFile(old_file, dir_.Path("fresh.dat")), 0);
  EXPECT_EQ(dir_.List(), Names{"fresh.dat"});
  // old_file was moved away just above, so neither path exists here, and the missing source is
  // reported as ENOENT.
  EXPECT_EQ(platform::ReplaceFile(dir_.Path("gone.dat"), old_file), ENOENT);
}

TEST_F(FileSystem, CopyFileCopiesAndRefusesATargetOpenElsewhere) {
  std::string from = dir_.Write("a.dat", std::string(100000, 'a'));
  std::string to = dir_.Write("b.dat", "old target");
  {
    File holder;
    ASSERT_EQ(holder.Open(to, false, false), 0);
    EXPECT_EQ(platform::CopyFile(from, to), EWOULDBLOCK);
    // The target must be found busy before it is truncated, otherwise a refused copy would already
    // have destroyed the old contents.
    EXPECT_EQ(dir_.Read("b.dat"), "old target");
  }
  {
    File holder;
    // Copying needs to read the source, so an exclusive holder blocks it even when that holder
    // only reads.
    ASSERT_EQ(holder.Open(from, false, true), 0);
    EXPECT_EQ(platform::CopyFile(from, to), EWOULDBLOCK);  // source held exclusively
  }
  // "A.DAT" resolves to a.dat, the source itself. Emptying the target first would lose the data,
  // so the copy is refused and all 100000 bytes are checked afterwards.
  EXPECT_EQ(platform::CopyFile(from, dir_.Path("A.DAT")), EWOULDBLOCK);  // onto itself
  EXPECT_EQ(dir_.Read("a.dat"), std::string(100000, 'a'));
  ASSERT_EQ(platform::CopyFile(from, to), 0);
  EXPECT_EQ(dir_.Read("b.dat"), std::string(100000, 'a'));
  EXPECT_EQ(platform::CopyFile(dir_.Path("none.dat"), to), ENOENT);
}

TEST_F(FileSystem, ReadOnlyOnDiskComesFromTheModeBits) {
  std::string path = dir_.Write("t.dat", "x");
  struct Case {
    mode_t mode;
    bool read_only;
  };
  // A file counts as read-only when it has no write bit, whoever that bit is for. Mode 0200 cannot
  // be read and 0020 lets just the group write, yet both count as writable; 0004 and 0000 do not.
  for (Case c : {Case{0644, false}, Case{0444, true}, Case{0400, true}, Case{0200, false},
                 Case{0004, true}, Case{0020, false}, Case{0000, true}}) {
    // The trace shows the mode in decimal, so 0444 appears as 292 in a failure.
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    // Starting at -1 shows that a successful call sets the error to 0 and does not leave it alone.
    int error = -1;
    EXPECT_EQ(platform::IsReadOnlyOnDisk(dir_.Path("T.DAT"), &error), c.read_only);
    EXPECT_EQ(error, 0);
  }
  int error = 0;
  // For a missing file the answer is false, the same as for a writable one. The error is what
  // tells the two apart.
  EXPECT_FALSE(platform::IsReadOnlyOnDisk(dir_.Path("missing.dat"), &error));
  EXPECT_EQ(error, ENOENT);
}

TEST_F(FileSystem, FileExistsIsForFilesOnly) {
  EXPECT_FALSE(platform::FileExists(dir_.path()));
  EXPECT_TRUE(platform::DirectoryExists(dir_.path()));
  EXPECT_FALSE(platform::FileExists(""));
  EXPECT_FALSE(platform::FileExists(dir_.Path("x.dat")));
}

// One input path with the expected result of each helper; with_dbk is the path after its extension
// is changed to ".DBK".
struct PathCase {
  const char* path;
  const char* file_path;
  const char* file_dir;
  const char* file_name;
  const char* file_ext;
  const char* with_dbk;
};

TEST(PathHelpers, SplitPathsWithEitherSeparator) {
  // The extension starts at the last dot of the file name, so "c.d.e" gives ".e", and the dot in
  // "dir.x/type1" belongs to the folder and gives none. The directory loses its trailing slash
  // except at the root, where "/" stays. Backslashes come back as slashes, and an empty name still
  // takes the new extension.
  const PathCase cases[] = {
      {"data/type1.dat", "data/", "data", "type1.dat", ".dat", "data/type1.DBK"},
      {"data\\type1.dat", "data/", "data", "type1.dat", ".dat", "data/type1.DBK"},
      {"/a\\b/c.d.e", "/a/b/", "/a/b", "c.d.e", ".e", "/a/b/c.d.DBK"},
      {"type1", "", "", "type1", "", "type1.DBK"},
      {"dir.x/type1", "dir.x/", "dir.x", "type1", "", "dir.x/type1.DBK"},
      {"dir.x\\type1", "dir.x/", "dir.x", "type1", "", "dir.x/type1.DBK"},
      {"/type1.DAT", "/", "/", "type1.DAT", ".DAT", "/type1.DBK"},
      {"data/", "data/", "data", "", "", "data/.DBK"},
      {"", "", "", "", "", ".DBK"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::ExtractFilePath(c.path), c.file_path);
    EXPECT_EQ(platform::ExtractFileDir(c.path), c.file_dir);
    EXPECT_EQ(platform::ExtractFileName(c.path), c.file_name);
    EXPECT_EQ(platform::ExtractFileExt(c.path), c.file_ext);
    EXPECT_EQ(platform::ChangeFileExt(c.path, ".DBK"), c.with_dbk);
  }
  // An empty extension removes the old one together with its dot.
  EXPECT_EQ(platform::ChangeFileExt("a\\b.dat", ""), "a/b");
  EXPECT_EQ(platform::IncludeTrailingSeparator("data"), "data/");
  EXPECT_EQ(platform::IncludeTrailingSeparator("data\\"), "data/");
  EXPECT_EQ(platform::IncludeTrailingSeparator("data/"), "data/");
  // An empty path stays empty, because adding a separator would turn it into the root directory.
  EXPECT_EQ(platform::IncludeTrailingSeparator(""), "");
  // Repeated trailing separators are removed together, but the next check shows that the root
  // keeps its one.
  EXPECT_EQ(platform::ExcludeTrailingSeparator("data\\\\"), "data");
  EXPECT_EQ(platform::ExcludeTrailingSeparator("/"), "/");
  EXPECT_EQ(platform::NormalizeSeparators("a\\b/c"), "a/b/c");
  EXPECT_TRUE(platform::IsPathSeparator('\\'));
  EXPECT_TRUE(platform::IsPathSeparator('/'));
  EXPECT_FALSE(platform::IsPathSeparator(':'));
  EXPECT_TRUE(platform::SameNameIgnoringCase("Type1.DAT", "type1.dat"));
  EXPECT_FALSE(platform::SameNameIgnoringCase("type1.dat", "type1.da"));
  // In Latin-1 these two bytes are the capital and small form of the same accented letter, and
  // they still count as different.
  EXPECT_FALSE(platform::SameNameIgnoringCase("\xC9.dat", "\xE9.dat"));  // ASCII only
}

TEST(PathHelpers, ExpandFileNameFoldsDotsAgainstTheCurrentDirectory) {
  TempDir dir;
  ScopedCurrentDirectory cd(dir.path());
  EXPECT_EQ(platform::ExpandFileName("data\\type1.dat"), dir.path() + "/data/type1.dat");
  // The folder "a" was never created, so the dots are folded in the text without looking at the
  // disk.
  EXPECT_EQ(platform::ExpandFileName("./a/../b.dat"), dir.path() + "/b.dat");
  // The two ".." remove "y" and then "x", which leaves "/z".
  EXPECT_EQ(platform::ExpandFileName("/x/y/../../z"), "/z");
  EXPECT_EQ(platform::ExpandFileName("/x/y/"), "/x/y/");
  // Above the root there is nothing to climb to, so the extra ".." is dropped.
  EXPECT_EQ(platform::ExpandFileName("/.."), "/");
}

}  // namespace
