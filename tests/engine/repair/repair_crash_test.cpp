// Kill-a-writer: a writer process dies after each write of an insert, a
// modification and a deletion (every later write refused, as if the process
// had ended there); the repair that follows leaves a sound table in which
// every row the writer did not touch is intact.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "repair_fixture.h"
#include "support/child_process.h"
#include "support/file_faults/fault_injection.h"

namespace {

using namespace repair_test;
using testing_support::ChildProcess;

void PutId(TDataFile& t, uint8_t* buffer, int32_t id) {
  uint8_t bytes[4];
  le::PutI32(bytes, id);
  t.SetFieldValue(true, 1, buffer, bytes, false);
}

void WriteMemo(TDataFile& t, uint8_t* buffer, const std::string& memo) {
  CheckEngineStatus(t.OpenBlob(true, kMemoField, buffer));
  CheckEngineStatus(t.TruncateBlob(true, kMemoField, buffer, 0));
  CheckEngineStatus(t.WriteBlob(true, kMemoField, buffer, 0, memo.data(), static_cast<int32_t>(memo.size())));
}

void CloseMemo(TDataFile& t, uint8_t* buffer) {
  if (t.IsBlobOpen(true, kMemoField, buffer)) {
    EXPECT_EQ(t.CloseBlob(true, kMemoField, buffer), ec::None);
  }
}

// Makes the row with id current; false when there is none.
bool Goto(TDataFile& t, int32_t id) {
  std::vector<uint8_t> key(static_cast<size_t>(t.LogicalRecordSize()), 0);
  PutId(t, key.data(), id);
  t.SelectIndex(0);
  std::vector<uint8_t> out(key.size());
  return t.FindKey(false, key.data(), 1, false, 0, out.data());
}

void Insert(TDataFile& t, int32_t id, const std::string& memo) {
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  t.InitRecord(buffer.data());
  PutId(t, buffer.data(), id);
  WriteMemo(t, buffer.data(), memo);
  t.InsertRecord(buffer.data());
  CloseMemo(t, buffer.data());
}

void Modify(TDataFile& t, int32_t id, const std::string& memo) {
  if (!Goto(t, id)) throw std::runtime_error("no such row");
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  CheckEngineStatus(t.GetCurrentRecord(buffer.data(), true));
  WriteMemo(t, buffer.data(), memo);
  t.ModifyRecord(buffer.data(), true);
  CloseMemo(t, buffer.data());
}

void Delete(TDataFile& t, int32_t id) {
  if (!Goto(t, id)) throw std::runtime_error("no such row");
  t.DeleteRecord();
}

class RepairCrashTest : public RepairTest {
 protected:
  // Runs write on a shared cursor in a child process whose writes fail from
  // the failAt-th on (0: none fail). Returns the number of writes the child
  // attempted.
  int RunWriter(const std::function<void(TDataFile&)>& write, int failAt) {
    ChildProcess child([&](ChildProcess::Channel&) {
      using platform::fault::Op;
      TDataFile table;
      table.SetFileName(path_);
      table.Open();
      platform::fault::Reset();
      if (failAt > 0) {
        platform::fault::FailNth(Op::kWrite, failAt, EIO, -1);
        platform::fault::FailNth(Op::kTruncate, 1, EIO, -1);
      }
      try {
        write(table);
      } catch (const EVarnelEngineError&) {
      }
      // Gone without closing, like a killed process.
      ::_exit(static_cast<int>(std::min<int64_t>(platform::fault::Calls(Op::kWrite), 120)));
      return 0;
    });
    return child.Wait();
  }

  void Restore(const std::map<std::string, std::string>& files) {
    for (const auto& [ext, bytes] : files) WriteFile(File(ext), bytes);
  }
};

TEST_F(RepairCrashTest, EveryCutOfAWriteIsRepairedWithTheOtherRowsIntact) {
  // Deleted rows leave free blocks here and there, so that a long memo's
  // blocks are written in several runs.
  Build(MakeRows(12, {2, 5, 9}));
  std::vector<Row> before;
  ASSERT_EQ(Audit(path_, &before), "");
  const auto baseline = Snapshot();
  const std::string memo = Text(3000, 77);
  struct Kind {
    const char* what;
    int32_t id;  // the row the write touches
    std::function<void(TDataFile&)> write;
  };
  const Kind kinds[] = {
      {"insert", 50, [&](TDataFile& t) { Insert(t, 50, memo); }},
      {"modify", 4, [&](TDataFile& t) { Modify(t, 4, memo); }},
      {"delete", 4, [&](TDataFile& t) { Delete(t, 4); }},
  };
  for (const Kind& kind : kinds) {
    Restore(baseline);
    const int writes = RunWriter(kind.write, 0);
    ASSERT_GT(writes, 3) << kind.what;
    ASSERT_LT(writes, 120) << kind.what;
    for (int cut = 1; cut <= writes; ++cut) {
      SCOPED_TRACE(std::string(kind.what) + " cut before write " + std::to_string(cut));
      Restore(baseline);
      RunWriter(kind.write, cut);
      Repair();
      std::vector<Row> after;
      ASSERT_EQ(Audit(path_, &after), "");
      EXPECT_EQ(Repair(), std::vector<std::string>{});
      // Every row the write did not touch is there as it was.
      std::map<int32_t, Row> found;
      for (const Row& row : after) found[row.id] = row;
      for (const Row& row : before) {
        if (row.id == kind.id) continue;
        ASSERT_TRUE(found.count(row.id)) << "row " << row.id << " lost";
        EXPECT_EQ(found[row.id], row);
      }
      EXPECT_LE(after.size(), before.size() + 1);
      // Heavy allocation afterwards takes no live block.
      {
        TDataFile table;
        table.SetFileName(path_);
        table.Open();
        for (int32_t id = 200; id < 210; ++id) Insert(table, id, Text(2500, id));
      }
      std::vector<Row> grown;
      ASSERT_EQ(Audit(path_, &grown), "");
      for (const Row& row : after) {
        auto it = std::find_if(grown.begin(), grown.end(), [&](const Row& g) { return g.id == row.id; });
        ASSERT_NE(it, grown.end());
        EXPECT_EQ(*it, row);
      }
    }
  }
}

}  // namespace
