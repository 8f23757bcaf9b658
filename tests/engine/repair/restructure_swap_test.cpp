// Restructure: the rebuilt table takes the table's place crash-safely. A
// process killed after any step of the swap leaves, at the next start, the
// old or the new table with every row, and backups that hold the old rows.
#include <signal.h>

#include <filesystem>

#include "engine/engine_error.h"
#include "restructure_fixture.h"
#include "support/child_process.h"

namespace restructure_test {
namespace {

using testing_support::ChildProcess;
using write_test::JournalTable;
using Strings = std::vector<std::string>;

const std::vector<Row> kRows = {{1, "ann", 3, "memo one"}, {2, "bob", 5, ""}, {3, "cid", 0, "memo three"}};
const Strings kIds = {"1", "2", "3"};
const Strings kOldFields = {"Id", "Name", "Score", "Memo"};

struct SwapCase {
  const char* what;
  TableSchema spec;
  Strings fields;
  Strings files;  // in the table's directory after a completed restructure
};

// Shown by its description in test names and failures.
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

TableSchema WithExtraField() {
  return JournalTable().Field("Extra", fcInteger);
}

TableSchema WithoutMemo() {
  TableSchema s = JournalTable();
  s.fields.pop_back();
  return s;
}

class RestructureCrash : public RestructureTest, public ::testing::WithParamInterface<SwapCase> {
 protected:
  void Reset() {
    for (const std::string& name : dir_.List()) std::filesystem::remove(dir_.Path(name));
    CreateJournal(kRows);
  }
  // What a start finds: the table there, rows complete, old or new.
  // The existence test and the open each finish a cut-short swap.
  void CheckStart(const SwapCase& c, const std::string& oldData, bool existenceTestFirst) {
    if (existenceTestFirst) {
      ASSERT_TRUE(TableExists(DataPath()));
    }
    EXPECT_EQ(Column("Id"), kIds);
    EXPECT_FALSE(Exists("t.SWP")) << "the marker outlived the roll-forward";
    const Strings fields = FieldNames();
    EXPECT_TRUE(fields == kOldFields || fields == c.fields);
    if (fields == kOldFields) {
      EXPECT_EQ(Column("Memo"), (Strings{"memo one", "-", "memo three"}));
    }
    if (Exists("t.DBK")) {
      EXPECT_EQ(dir_.Read("t.DBK"), oldData) << "backup is not the old table";
    }
    TDataFile t;
    Open(t);
    EXPECT_EQ(write_test::CheckTable(t), "");
  }
};

TEST_P(RestructureCrash, KilledAfterAnyStepLeavesOldOrNewTableWithEveryRow) {
  const SwapCase& c = GetParam();
  bool finished = false;
  for (int step = 1; !finished && step < 40; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    Reset();
    const std::string oldData = dir_.Read("t.DAT");
    ChildProcess child([&](ChildProcess::Channel&) {
      int seen = 0;
      SetTableSwapHook([&](const char*) {
        if (++seen == step) ::raise(SIGKILL);
      });
      Restructure(c.spec, false);
      return 0;
    });
    const int rc = child.Wait();
    finished = rc == 0;
    if (!finished) {
      ASSERT_EQ(rc, 128 + SIGKILL);
    }
    CheckStart(c, oldData, step % 2 == 1);
    if (finished) {
      EXPECT_EQ(FieldNames(), c.fields);
    }

    // The next start restructures again: the backups then hold every row.
    Restructure(c.spec, false);
    EXPECT_EQ(FieldNames(), c.fields);
    EXPECT_EQ(Column("Id"), kIds);
    EXPECT_EQ(dir_.List(), c.files) << "swap files left behind";
    for (const char* ext : {".DBK", ".IBK", ".BBK"})
      ASSERT_EQ(platform::CopyFile(dir_.Path(std::string("t") + ext),
                                   dir_.Path(std::string("b") + (ext[1] == 'D' ? ".DAT" : ext[1] == 'I' ? ".IDX" : ".BLB"))),
                0);
    TDataFile backup;
    Open(backup, false, "b.DAT");
    EXPECT_EQ(backup.GetRecordCount(), 3);
  }
  EXPECT_TRUE(finished);
}

const SwapCase kSwaps[] = {
    {"field added",
     WithExtraField(),
     {"Id", "Name", "Score", "Memo", "Extra"},
     {"t.BBK", "t.BLB", "t.DAT", "t.DBK", "t.IBK", "t.IDX"}},
    {"memo dropped", WithoutMemo(), {"Id", "Name", "Score"}, {"t.BBK", "t.DAT", "t.DBK", "t.IBK", "t.IDX"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RestructureCrash, ::testing::ValuesIn(kSwaps), restructure_test::NameByWhat());

// A failure before the marker takes every step back and reports it.
TEST_F(RestructureTest, SwapFailingBeforeTheMarkerLeavesTheTableAsItWas) {
  struct Failure {
    const char* what;
    std::function<void()> arrange;
    EngineErrorCode code;
  };
  const Failure failures[] = {
      {"staging name taken", [&] { std::filesystem::create_directory(dir_.Path("t.DNW")); }, ec::UnknownError},
      {"backup name taken", [&] { std::filesystem::create_directory(dir_.Path("t.IBT")); }, ec::UnknownError},
      {"thrown after the backups",
       [] {
         SetTableSwapHook([](const char* step) {
           if (std::string(step) == "linked backups") RaiseEngineError(ec::WriteError);
         });
       },
       ec::WriteError},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    for (const std::string& name : dir_.List()) std::filesystem::remove_all(dir_.Path(name));
    CreateJournal(kRows);
    const std::string before = TableBytes();
    f.arrange();
    EXPECT_EQ(CatchEngineError([&] { Restructure(WithExtraField()); }).ErrorCode(), f.code);
    SetTableSwapHook(nullptr);
    EXPECT_EQ(TableBytes(), before);
    Strings left = dir_.List();
    std::erase(left, "t.DNW");
    std::erase(left, "t.IBT");
    EXPECT_EQ(left, (Strings{"t.BLB", "t.DAT", "t.IDX"}));
    EXPECT_EQ(temp_.List(), Strings{});
  }
}

TEST_F(RestructureTest, TemporaryTableOnAnotherFileSystem) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  testing_support::TempDir elsewhere("/dev/shm");
  GetEngineSession()->PrivateDirectory = elsewhere.path();
  CreateJournal(kRows);
  Restructure(WithExtraField());
  EXPECT_EQ(FieldNames(), (Strings{"Id", "Name", "Score", "Memo", "Extra"}));
  EXPECT_EQ(Column("Memo"), (Strings{"memo one", "-", "memo three"}));
  EXPECT_EQ(elsewhere.List(), Strings{});
  EXPECT_EQ(dir_.List(), (Strings{"t.BBK", "t.BLB", "t.DAT", "t.DBK", "t.IBK", "t.IDX"}));
}

}  // namespace
}  // namespace restructure_test

namespace restructure_test {
namespace {

// In memory there is nothing to back up: the rebuilt files take the
// table's name and the old ones go.
TEST_F(RestructureTest, InMemoryTableIsRebuiltWithoutBackups) {
  const std::string name = "mem.DAT";
  auto cursor = [&](TDataFile& t) {
    t.SetInMemory(true);
    t.SetExclusive(true);
    t.SetFileName(name);
  };
  write_test::JournalTable().Create(name, testing_support::TableStore::InMemory);
  {
    TDataFile t;
    cursor(t);
    t.Open();
    for (const Row& row : kRows) write_test::InsertRow(t, row);
  }
  TMemoryFileList& files = GetEngineSession()->MemoryFiles();
  const size_t before = files.Count();
  TableSchema spec = WithExtraField();
  TDataFile t;
  cursor(t);
  t.RestructureTable(0, 0, 1, 0, false, "", "", 512, spec.fields, spec.indexes);
  EXPECT_EQ(files.Count(), before) << "old or temporary files left in memory";
  EXPECT_EQ(t.FileName(), name);
  t.Open();
  EXPECT_EQ(t.FieldCount(), 5);
  EXPECT_EQ(write_test::AllRows(t), kRows);
  EXPECT_EQ(write_test::CheckTable(t), "");
}

}  // namespace
}  // namespace restructure_test
