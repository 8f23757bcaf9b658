// A write that fails part-way (every read, every write of the files failing
// in turn) leaves no trace: the table is consistent, holds the rows it held,
// and the same cursor's next attempt succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "platform/fault_injection.h"
#include "write_fixture.h"

using namespace write_test;
namespace fault = platform::fault;

namespace {

struct Scenario {
  const char* name;
  // Runs before the fault is armed (positioning, the edit's lock).
  std::function<void(TDataFile&, std::vector<uint8_t>&)> prepare;
  std::function<void(TDataFile&, std::vector<uint8_t>&)> write;
};

const Scenario kScenarios[] = {
    {"insert", [](TDataFile&, std::vector<uint8_t>&) {},
     [](TDataFile& t, std::vector<uint8_t>&) { InsertRow(t, {9, "nine", 90, std::string(1200, 'n')}); }},
    {"modify",
     [](TDataFile& t, std::vector<uint8_t>& buffer) {
       ASSERT_TRUE(GotoId(t, 2));
       ASSERT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
     },
     [](TDataFile& t, std::vector<uint8_t>& buffer) {
       std::vector<uint8_t> edit = buffer;
       FillBuffer(t, edit.data(), {20, "twenty", 200, std::string(1700, 't')});
       try {
         t.ModifyRecord(edit.data(), true);
       } catch (...) {
         CloseBlobs(t, edit.data());
         throw;
       }
       CloseBlobs(t, edit.data());
     }},
    {"delete", [](TDataFile& t, std::vector<uint8_t>&) { ASSERT_TRUE(GotoId(t, 4)); },
     [](TDataFile& t, std::vector<uint8_t>&) { t.DeleteRecord(); }},
};

struct Mode {
  const char* name;
  bool exclusive;
  fault::Op op;
};

const Mode kModes[] = {
    {"shared, failing reads", false, fault::Op::kRead},
    {"shared, failing writes", false, fault::Op::kWrite},
    {"exclusive, failing reads", true, fault::Op::kRead},
};

class WriteFailureTest : public WriteTest {
 protected:
  // Rows 1..5 with memos of several blocks, row 3 deleted: a free record and
  // free BLOB blocks for the writes to reuse.
  void MakeBaseline() {
    CreateJournal();
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 5; ++id) InsertRow(t, {id, "r" + std::to_string(id), id, std::string(id * 400, 'a' + id)});
    ASSERT_TRUE(GotoId(t, 3));
    t.DeleteRecord();
  }
  void Save(const std::string& suffix) {
    for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
      std::filesystem::copy_file(p, p + suffix, std::filesystem::copy_options::overwrite_existing);
  }
  void Restore(const std::string& suffix) {
    for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
      std::filesystem::copy_file(p + suffix, p, std::filesystem::copy_options::overwrite_existing);
  }
  // Runs the scenario on the baseline without faults: the rows it leaves.
  std::vector<Row> RowsAfter(const Scenario& s, bool exclusive) {
    Restore(".base");
    {
      TDataFile t;
      Open(t, exclusive);
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      s.prepare(t, buffer);
      s.write(t, buffer);
    }
    return RowsOnDisk();
  }
};

TEST_F(WriteFailureTest, FailedWritesLeaveNoTrace) {
  MakeBaseline();
  Save(".base");
  const std::vector<Row> before = RowsOnDisk();
  for (const Mode& mode : kModes) {
    for (const Scenario& s : kScenarios) {
      SCOPED_TRACE(std::string(mode.name) + ", " + s.name);
      const std::vector<Row> after = RowsAfter(s, mode.exclusive);
      ASSERT_NE(after, before);
      int failures = 0;
      for (int k = 1;; ++k) {
        ASSERT_LT(k, 500) << "the write never got through";
        Restore(".base");
        bool failed = false;
        {
          TDataFile t;
          Open(t, mode.exclusive);
          std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
          s.prepare(t, buffer);
          {
            fault::ScopedFaults faults;
            fault::FailNth(mode.op, k, EIO);
            try {
              s.write(t, buffer);
            } catch (const EVarnelEngineError&) {
              failed = true;
            }
          }
          if (failed) {
            ++failures;
            SCOPED_TRACE("failure " + std::to_string(k));
            ASSERT_EQ(CheckTable(t), "");
            if (!mode.exclusive) ASSERT_EQ(RowsOnDisk(), before);
            s.write(t, buffer);  // the same cursor, nothing failing now
          }
        }
        ASSERT_EQ(CheckOnDisk(), "") << "after failure " << k;
        ASSERT_EQ(RowsOnDisk(), after) << "after failure " << k;
        if (!failed) break;
      }
      EXPECT_GT(failures, 0);
    }
  }
}

}  // namespace
