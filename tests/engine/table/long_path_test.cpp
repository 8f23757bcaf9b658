// Tables in a folder whose path is far longer than 255 characters: each
// table keeps its own index and BLOB file beside its data file, whatever is
// done to it, and a second table in the same folder is never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/file_session.h"
#include "write_fixture.h"

using namespace write_test;

namespace {

// Three nested folders of 110 characters each keep every single folder name short while the path
// as a whole is long. Name gives a file's path relative to dir_, which the tests hand to the
// fixture's helpers or pass through dir_.Path to SetFileName.
class LongPathTest : public WriteTest {
 protected:
  void SetUp() override {
    // Each pass adds 111 characters, 110 letters and a slash, so folder_ ends at 333. The slash at
    // its end lets Name append a file name directly.
    for (char c : {'a', 'b', 'c'}) folder_ += std::string(110, c) + "/";
    std::filesystem::create_directories(dir_.Path(folder_));
    ASSERT_GT(dir_.Path(folder_).size(), 300u);
  }
  std::string Name(const std::string& file) const { return folder_ + file; }
  // The names in the long folder, sorted; an empty rollback journal, which a
  // shared table keeps beside it, is left out.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path(folder_))) {
      const std::string name = e.path().filename().string();
      // A journal that still holds bytes is listed, so an operation that leaves one behind fails
      // the comparison of names.
      if (e.path().extension() == ".JNL" && std::filesystem::file_size(e.path()) == 0) continue;
      names.push_back(name);
    }
    // directory_iterator gives the names in no set order, and the tests compare whole vectors.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Table t with rows 1 and 2, table u beside it with row 7.
  void CreateBoth() {
    Create(JournalTable(), Name("t.DAT"));
    Create(JournalTable(), Name("u.DAT"));
    TDataFile u;
    Open(u, false, Name("u.DAT"));
    InsertRow(u, {7, "seven", 70, std::string(700, 'u')});
    TDataFile t;
    Open(t, false, Name("t.DAT"));
    for (const Row& row : TRows()) InsertRow(t, row);
  }
  static std::vector<Row> TRows() { return {{1, "one", 10, std::string(900, 'a')}, {2, "two", 20, "b"}}; }
  // Rebuilds t with the fields and indexes of spec. The handle is made exclusive and given its
  // path, but is not opened here before the call.
  void Restructure(TableSchema spec) {
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(dir_.Path(Name("t.DAT")));
    t.RestructureTable(0, 0, 1, 0, false, "", "", 512, spec.fields, spec.indexes);
  }
  std::string folder_;
};

TEST_F(LongPathTest, EveryOperationKeepsEachTableToItsOwnFiles) {
  struct Case {
    const char* what;
    std::function<void()> run;
    std::vector<Row> rows;  // of t afterwards
    std::vector<std::string> extra = {};  // files beside the six live ones
  };
  const std::vector<Row> two = TRows();
  // The first case has nothing to run: CreateBoth has already made its inserts through shared
  // handles.
  const Case cases[] = {
      {"shared inserts", [] {}, two},
      {"exclusive inserts and a long memo",
       [this] {
         TDataFile t;
         Open(t, true, Name("t.DAT"));
         InsertRow(t, {3, "three", 30, std::string(5000, 'c')});
         InsertRow(t, {4, "four", 40, ""});
       },
       {two[0], two[1], {3, "three", 30, std::string(5000, 'c')}, {4, "four", 40, ""}}},
      {"delete, then an insert that reuses the record",
       [this] {
         TDataFile t;
         Open(t, false, Name("t.DAT"));
         // A failed ASSERT leaves only this lambda; the loop below still goes on to check the
         // tables and files.
         ASSERT_TRUE(GotoId(t, 1));
         t.DeleteRecord();
         InsertRow(t, {5, "five", 50, "e"});
       },
       {two[1], {5, "five", 50, "e"}}},
      {"search through a secondary index",
       [this] {
         TDataFile t;
         Open(t, false, Name("t.DAT"));
         t.SelectIndexByName("ByName");
         // First stands before the first key, so the GetNextRecord that follows returns the first
         // row, not the second.
         t.First();
         std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
         ASSERT_EQ(t.GetNextRecord(buffer.data()), ec::None);
         EXPECT_EQ(GetInt(t, buffer.data(), kId), 1);  // "one" before "two"
       },
       two},
      {"a cloned cursor",
       [this] {
         TDataFile t;
         Open(t, false, Name("t.DAT"));
         // The clone is declared after t and so is destroyed before it. It must read the existing
         // rows first, then its insert must show to a handle opened later.
         std::unique_ptr<TDataFile> clone = t.CloneCursor();
         EXPECT_EQ(AllRows(*clone), TRows());
         InsertRow(*clone, {6, "six", 60, "f"});
       },
       {two[0], two[1], {6, "six", 60, "f"}}},
      {"repair",
       [this] {
         TDataFile t;
         t.SetExclusive(true);
         t.SetFileName(dir_.Path(Name("t.DAT")));
         t.RepairTable();
       },
       two},
      {"restructure into a temporary table in the long folder",
       [this] {
         // Set in the last case only, so no earlier case runs with it.
         SetPrivateDirectory(dir_.Path(folder_));
         TableSchema spec = JournalTable();
         spec.fields[2].minimum = "-1";
         Restructure(spec);
       },
       two,
       {"t.BBK", "t.DBK", "t.IBK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CreateBoth();
    c.run();
    {
      // The inner block ends both handles before the folder is listed and emptied.
      TDataFile t, u;
      Open(t, false, Name("t.DAT"));
      Open(u, false, Name("u.DAT"));
      EXPECT_EQ(CheckTable(t), "");
      EXPECT_EQ(CheckTable(u), "");
      EXPECT_EQ(AllRows(t), c.rows);
      EXPECT_EQ(AllRows(u), (std::vector<Row>{{7, "seven", 70, std::string(700, 'u')}}));
    }
    std::vector<std::string> expected = {"t.BLB", "t.DAT", "t.IDX", "u.BLB", "u.DAT", "u.IDX"};
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    // The extra names fall between the live ones, as t.BBK before t.BLB, so the list is sorted
    // again to match Files.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected);
    EXPECT_EQ(dir_.List(), std::vector<std::string>{folder_.substr(0, 110)});  // nothing strays above
    // Clears the folder for the next CreateBoth. Files returns a finished vector, so removing
    // files does not disturb a running directory walk.
    for (const std::string& file : Files()) std::filesystem::remove(dir_.Path(Name(file)));
  }
}

TEST_F(LongPathTest, RenameMovesAllThreeFilesToTheLongNewName) {
  CreateBoth();
  // The new name has 204 characters: long, but still within the 255 that common file systems allow
  // for one name.
  const std::string renamed = dir_.Path(Name(std::string(200, 'r') + ".DAT"));
  {
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(dir_.Path(Name("t.DAT")));
    t.RenameTable(renamed);
  }
  const std::string stem(200, 'r');
  EXPECT_EQ(Files(), (std::vector<std::string>{stem + ".BLB", stem + ".DAT", stem + ".IDX", "u.BLB", "u.DAT",
                                               "u.IDX"}));
  TDataFile t;
  t.SetFileName(renamed);
  t.Open();
  EXPECT_EQ(AllRows(t), TRows());
  EXPECT_EQ(CheckTable(t), "");
}

TEST_F(LongPathTest, APathBeyondTheSystemLimitIsRefusedAtCreateAndOpen) {
  // Grows by 201 characters a turn from 333 to 4152, past the 4096 of Linux's PATH_MAX. Each
  // folder name stays at 200, so only the total length is too great. These folders are never
  // created, yet the error expected is the one for the path.
  std::string name = folder_;
  while (name.size() < 4100) name += std::string(200, 'z') + "/";
  name += "t.DAT";
  EXPECT_EQ(CatchEngineError([&] { Create(JournalTable(), name); }).ErrorCode(), ec::InvalidPath);
  EXPECT_EQ(CatchEngineError([&] {
              TDataFile t;
              Open(t, false, name);
            }).ErrorCode(),
            ec::InvalidPath);
  // The refused create must leave nothing behind in the part of the path that does exist.
  EXPECT_TRUE(Files().empty());
}

}  // namespace
