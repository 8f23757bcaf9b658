// Second names (hard links) of files, and forcing files and directories to disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

TEST(FileLink, SecondNameSharesTheContentsAndNeverReplaces) {
  TempDir dir;
  dir.Write("Table.DAT", "old");
  dir.Write("taken.DBK", "keep");
  // The source is found ignoring case, like every other file operation.
  ASSERT_EQ(platform::LinkFile(dir.Path("table.dat"), dir.Path("t.DBT")), 0);
  EXPECT_EQ(dir.Read("t.DBT"), "old");
  EXPECT_EQ(platform::LinkFile(dir.Path("Table.DAT"), dir.Path("TAKEN.dbk")), EEXIST);
  EXPECT_EQ(dir.Read("taken.DBK"), "keep");
  EXPECT_EQ(platform::LinkFile(dir.Path("missing.DAT"), dir.Path("m.DBT")), ENOENT);
  // Replacing the first name leaves the second with the old contents.
  dir.Write("new.DAT", "new");
  ASSERT_EQ(platform::ReplaceFile(dir.Path("new.DAT"), dir.Path("Table.DAT")), 0);
  EXPECT_EQ(dir.Read("Table.DAT"), "new");
  EXPECT_EQ(dir.Read("t.DBT"), "old");
}

TEST(FileLink, SyncReportsMissingPaths) {
  TempDir dir;
  dir.Write("a.DAT", "x");
  EXPECT_EQ(platform::SyncFile(dir.Path("A.dat")), 0);
  EXPECT_EQ(platform::SyncDirectory(dir.path()), 0);
  EXPECT_EQ(platform::SyncDirectory(""), 0);  // the current directory
  EXPECT_EQ(platform::SyncFile(dir.Path("b.DAT")), ENOENT);
  EXPECT_EQ(platform::SyncDirectory(dir.Path("nowhere")), ENOENT);
}

}  // namespace
