// Start-like cycles: the keeper's edits, then repair and restructure of the
// table, again and again. The BLOB file must not grow with the cycles.
#include "restructure_fixture.h"

namespace restructure_test {
namespace {

TEST_F(RestructureTest, RepairThenRestructureCyclesKeepTheBlobFileSize) {
  const std::string memo(1500, 'm');
  std::vector<Row> rows;
  for (int32_t id = 1; id <= 5; ++id) rows.push_back({id, "n" + std::to_string(id), id, memo});
  CreateJournal(rows);
  std::vector<int64_t> sizes;
  for (int32_t cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    {
      // One row with its memo goes, another comes.
      TDataFile t;
      Open(t, true);
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      t.SelectIndex(0);
      t.First();
      ASSERT_EQ(t.GetNextRecord(buffer.data()), ec::None);
      t.DeleteRecord();  // the oldest
      write_test::InsertRow(t, {100 + cycle, "new", 1, memo});
    }
    TDataFile repair;
    repair.SetExclusive(true);
    repair.SetFileName(DataPath());
    repair.RepairTable();
    // Every fifth start brings a new structure, the others none.
    TableSchema spec = write_test::JournalTable();
    if (cycle % 5 == 4) spec.fields[2].minimum = cycle % 10 == 4 ? "-1" : "0";
    Restructure(spec);
    EXPECT_EQ(Column("Id").size(), 5u);
    sizes.push_back(static_cast<int64_t>(dir_.Read("t.BLB").size()));
  }
  EXPECT_LE(*std::max_element(sizes.begin() + 5, sizes.end()), sizes[4]) << ::testing::PrintToString(sizes);
  TDataFile t;
  Open(t);
  EXPECT_EQ(write_test::CheckTable(t), "");
}

}  // namespace
}  // namespace restructure_test
