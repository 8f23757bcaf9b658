// Old or new: a journal table of 40 rows, each with a memo, saved aside and
// put back before each run of a write, and the check that the table, as the
// next process finds it, is whole and exactly as before or after that write.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/file_session.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/file_faults/fault_injection.h"
#include "support/file_faults/power_cut.h"
#include "support/repair_table_support.h"
#include "write_fixture.h"

namespace write_test {

// The row a writer stores for id at version: name and memo both carry the
// version, so a row with new fields and an old memo shows.
inline Row VersionOf(int32_t id, int version) {
  Row row;
  row.id = id;
  row.name = "n" + std::to_string(id) + "v" + std::to_string(version);
  row.score = version;
  const size_t length = static_cast<size_t>((id * 37 + version * 101) % 1400);
  for (size_t i = 0; i < length; ++i) row.memo += static_cast<char>('a' + (id + version + i) % 26);
  return row;
}

inline void ModifyRow(TDataFile& t, const Row& row) {
  if (!GotoId(t, row.id)) throw std::runtime_error("no such row");
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  if (t.GetCurrentRecord(buffer.data(), true) != ec::None) throw std::runtime_error("not read");
  FillBuffer(t, buffer.data(), row);
  try {
    t.ModifyRecord(buffer.data(), true);
  } catch (...) {
    CloseBlobs(t, buffer.data());
    throw;
  }
  CloseBlobs(t, buffer.data());
}

inline void DeleteRow(TDataFile& t, int32_t id) {
  if (!GotoId(t, id)) throw std::runtime_error("no such row");
  t.DeleteRecord();
}

inline std::map<int32_t, Row> ById(const std::vector<Row>& rows) {
  std::map<int32_t, Row> byId;
  for (const Row& row : rows) byId[row.id] = row;
  return byId;
}

class OldOrNewTest : public WriteTest {
 protected:
  void SetUp() override {
    CreateJournal();
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 40; ++id) {
      InsertRow(t, VersionOf(id, 0));
      before_[id] = VersionOf(id, 0);
    }
    t.Close();
    for (const char* ext : {"DAT", "IDX", "BLB"}) Save(ext);
  }
  // Keeps a copy of the table's file with extension ext.
  void Save(const std::string& ext) {
    std::filesystem::copy_file(dir_.Path("t." + ext), dir_.Path("keep." + ext),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The saved table back in place, with no journal.
  void Reset() {
    for (const char* ext : {"DAT", "IDX", "BLB"})
      std::filesystem::copy_file(dir_.Path(std::string("keep.") + ext), dir_.Path(std::string("t.") + ext),
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir_.Path("t.JNL"));
  }

  // The exit code of a child process that died where it was told to.
  static constexpr int kDied = 77;

  // Runs op in a child that dies at its nth file write, counted from op on
  // (from the open on with fromOpen: a journal found there is played back);
  // true when it died.
  bool DiesAt(int n, bool exclusive, const std::function<void(TDataFile&)>& op, bool fromOpen = false) {
    namespace fault = platform::fault;
    testing_support::ChildProcess child([&](testing_support::ChildProcess::Channel&) {
      if (fromOpen) fault::ExitAtNth(fault::Op::kWrite, n, kDied);
      TDataFile t;
      Open(t, exclusive);
      if (!fromOpen) fault::ExitAtNth(fault::Op::kWrite, n, kDied);
      op(t);
      t.Close();
      fault::Reset();
      return 0;
    });
    const int code = child.Wait();
    EXPECT_TRUE(code == 0 || code == kDied) << "write point " << n << ": exit " << code;
    return code == kDied;
  }

  // The table as another process finds it: one of the two states, whole.
  void ExpectOneOf(const std::map<int32_t, Row>& after, const std::string& where) {
    {
      TDataFile t;
      Open(t);
      const std::map<int32_t, Row> found = ById(AllRows(t));
      EXPECT_TRUE(found == before_ || found == after) << where << ": neither the old nor the new state";
      EXPECT_EQ(CheckTable(t), "") << where;
      EXPECT_EQ(t.GetRecordCount(), static_cast<int32_t>(found.size())) << where;
    }
    EXPECT_LE(platform::SizeExactly(dir_.Path("t.JNL")), 0) << where << ": the journal stays";
    EXPECT_EQ(repair_test::Repair(DataPath()), std::vector<std::string>{}) << where;
  }

  std::map<int32_t, Row> before_;
};

// The same under the file layer's power-cut watch: the durability found at
// the start comes back at the end, and no watch outlives the test.
class PowerCutTest : public OldOrNewTest {
 protected:
  void SetUp() override {
    was_ = GetDurability();
    OldOrNewTest::SetUp();
  }
  void TearDown() override {
    platform::fault::power::Stop();
    SetDurability(was_);
  }

 private:
  TDurability was_ = drFull;
};

}  // namespace write_test
