// A table whose files were damaged behind its back: every read through a
// cursor either answers as before the damage or raises the damaged file's
// corrupt status, and repair gives back every row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/varnel_engine_error.h"
#include "write_fixture.h"

using namespace write_test;

namespace {

constexpr int32_t kRows = 600;  // the primary index gets an internal root
constexpr int kSlot0 = 14;      // primary index descriptor; its root at +86

class DamagedTableTest : public WriteTest {
 protected:
  void SetUp() override {
    CreateJournal();
    TDataFile t;
    Open(t, true);
    for (int32_t id = 1; id <= kRows; ++id)
      InsertRow(t, {id, "row " + std::to_string(id % 9), id % 5, std::string(static_cast<size_t>(id * 37 % 700), 'm')});
  }

  uint32_t IndexU32(int64_t at) const { return Le32(dir_.Read("t.IDX"), at); }
  static uint32_t Le32(const std::string& bytes, int64_t at) {
    return le::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
  }
  void Patch(const std::string& file, int64_t at, uint32_t value, int width) {
    std::fstream io(dir_.Path(file), std::ios::in | std::ios::out | std::ios::binary);
    uint8_t bytes[4];
    le::PutU32(bytes, value);
    io.seekp(at);
    io.write(reinterpret_cast<const char*>(bytes), width);
  }
  // The first block of the memo of physical record n (row n: rows went in in order).
  uint32_t MemoBlock(uint32_t n) {
    TDataFile t;
    Open(t, true);
    const uint8_t* record = t.GetRecord(n, 1, rdForward)->GetBuffer();
    return le::GetU32(record + t.GetFieldDesc(false, kMemo).offset + 1);
  }
  // Every row in the order of every index, memos read.
  std::vector<std::vector<Row>> ReadAll() {
    TDataFile t;
    Open(t);
    std::vector<std::vector<Row>> orders;
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    for (uint8_t slot = 0; slot <= 2; ++slot) {
      orders.emplace_back();
      t.SelectIndex(slot);
      t.First();
      while (t.GetNextRecord(buffer.data()) == ec::None) orders.back().push_back(ReadRow(t, buffer.data()));
    }
    return orders;
  }
};

TEST_F(DamagedTableTest, DamageRaisesItsCorruptStatusAndRepairGivesEveryRowBack) {
  const auto sound = ReadAll();
  ASSERT_EQ(sound[0].size(), static_cast<size_t>(kRows));
  const uint32_t root = IndexU32(kSlot0 + 86);
  const uint32_t firstLeaf = IndexU32(root + 13 + 5);
  struct Case {
    const char* what;
    std::function<void()> damage;
    EngineErrorCode code;
  };
  const Case cases[] = {
      {"leaf entry count 16 short", [&] { Patch("t.IDX", firstLeaf + 1, IndexU32(firstLeaf + 1) - 16, 2); },
       ec::IndexPagesCorrupt},
      {"subtree count in the root one short", [&] { Patch("t.IDX", root + 13 + 9, IndexU32(root + 13 + 9) - 1, 4); },
       ec::IndexPagesCorrupt},
      {"index record count one over", [&] { Patch("t.IDX", 3974, kRows + 1, 4); }, ec::IndexPagesCorrupt},
      {"memo total size 4 bytes short",
       [&] {
         const uint32_t block = MemoBlock(17);  // 629 bytes in two blocks
         Patch("t.BLB", block + 14, 629 - 4, 4);
       },
       ec::BlobsCorrupt},
      {"memo total size 0", [&] { Patch("t.BLB", MemoBlock(17) + 14, 0, 4); }, ec::BlobsCorrupt},
  };
  const std::string dat = dir_.Read("t.DAT"), idx = dir_.Read("t.IDX"), blb = dir_.Read("t.BLB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, bytes] : {std::pair{"t.DAT", dat}, std::pair{"t.IDX", idx}, std::pair{"t.BLB", blb}})
      std::ofstream(dir_.Path(name), std::ios::binary | std::ios::trunc) << bytes;
    c.damage();
    EXPECT_EQ(CatchEngineError([&] { ReadAll(); }).ErrorCode(), c.code);
    TDataFile repair;
    repair.SetExclusive(true);
    repair.SetFileName(DataPath());
    std::vector<std::string> log;
    repair.OnRepairLog = [&](void*, const std::string& message) { log.push_back(message); };
    repair.RepairTable();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(ReadAll(), sound);
    EXPECT_EQ(CheckOnDisk(), "");
  }
}

}  // namespace
