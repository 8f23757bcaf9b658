// Shared deletes one after another: each flush keeps its before-images from
// what the last one wrote (the index header as encoded for it, plain in
// memory, enciphered on disk). Failing any write of the next delete puts the
// three files back exactly as the previous delete left them, and a peer
// still reads that state.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/file_session.h"
#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

using namespace write_test;
namespace fault = platform::fault;

namespace {

class SharedDeleteJournalTest : public WriteTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WriteTest::SetUp();
    TableSchema spec = JournalTable();
    spec.encrypted = GetParam();
    spec.password = spec.encrypted ? "deletes" : "";
    Create(spec);
    if (spec.encrypted) GetEngineSession()->AddPassword("deletes");
    TDataFile t;
    Open(t, true);
    for (int32_t id = 1; id <= 80; ++id)
      InsertRow(t, {id, "row " + std::to_string(id % 7), id % 4, std::string(static_cast<size_t>(id * 53 % 900), 'd')});
  }

  std::string Files() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX") + "|" + dir_.Read("t.BLB"); }
};

TEST_P(SharedDeleteJournalTest, FailedDeleteAfterADeletePutsTheFirstsResultBack) {
  int32_t next = 1;
  for (int k = 1;; ++k) {
    ASSERT_LT(k, 60) << "the delete never got through";
    SCOPED_TRACE("failing write " + std::to_string(k));
    TDataFile t, peer;
    Open(t);
    Open(peer);
    ASSERT_TRUE(GotoId(t, next));
    t.DeleteRecord();  // its flush leaves the header images known
    const std::string before = Files();
    const std::vector<Row> rows = AllRows(peer);
    bool failed = false;
    int64_t injected = 0;
    {
      fault::ScopedFaults faults;
      fault::FailNth(fault::Op::kWrite, k, EIO);
      try {
        ASSERT_TRUE(GotoId(t, next + 1));
        t.DeleteRecord();
      } catch (const EVarnelEngineError&) {
        failed = true;
      }
      injected = fault::Injected();
    }
    if (failed) {
      EXPECT_EQ(Files(), before);
      EXPECT_EQ(AllRows(peer), rows);
      // The same cursor gets through now, from what it has in memory.
      ASSERT_TRUE(GotoId(t, next + 1));
      t.DeleteRecord();
    }
    ASSERT_EQ(CheckOnDisk(), "");
    EXPECT_EQ(AllRows(peer).size(), rows.size() - 1);
    next += 2;
    if (injected == 0) break;
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, SharedDeleteJournalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Encrypted" : "Plain";
                         });

}  // namespace
