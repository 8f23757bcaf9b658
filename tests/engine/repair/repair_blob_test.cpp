// Table repair of BLOB chains: damaged references and links are mended in
// place, the rows stay, and the rebuilt free list never hands out a live block.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/repair/data_file_repair_log.h"
#include "repair_fixture.h"
#include "support/file_faults/fault_injection.h"

namespace {

using namespace repair_test;

// Block header fields, from a block's offset.
constexpr int kPrevAt = 0, kNextAt = 4, kBytesUsedAt = 8, kTotalAt = 14;

class RepairBlobTest : public RepairTest {
 protected:
  uint32_t Memo(uint32_t record) const { return ReadU32(File("DAT"), RecordAt(record) + kMemoAt + 1); }
  uint32_t Pic(uint32_t record) const { return ReadU32(File("DAT"), RecordAt(record) + kPicAt + 1); }
  uint32_t Next(uint32_t block) const { return ReadU32(File("BLB"), block + kNextAt); }
  void SetMemo(uint32_t record, uint32_t value) { PatchU32(File("DAT"), RecordAt(record) + kMemoAt + 1, value); }
  void SetNext(uint32_t block, uint32_t value) { PatchU32(File("BLB"), block + kNextAt, value); }
};

TEST_F(RepairBlobTest, DamagedChainsAreMendedInPlaceAndNeverHandOutLiveBlocks) {
  // Row 4's memo: 1200 bytes in three blocks; row 2's one block; row 3 has a
  // memo and a picture; row 5 is deleted.
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> log;
    std::function<void(std::vector<Row>&)> expect;  // on the live rows, row 5 missing
  };
  const auto noMemo4 = [](std::vector<Row>& rows) { rows[3].memo.clear(); };
  const auto memo4Cut = [](size_t n) { return [n](std::vector<Row>& rows) { rows[3].memo.resize(n); }; };
  const auto unchanged = [](std::vector<Row>&) {};
  const Case cases[] = {
      {"first block of another record", [&] { SetMemo(4, Memo(2)); }, {repair_log::BlobOffset(4)}, noMemo4},
      {"reference into the header", [&] { SetMemo(4, 100); }, {repair_log::BlobOffset(4)}, noMemo4},
      {"misaligned reference", [&] { SetMemo(4, Memo(4) + 7); }, {repair_log::BlobOffset(4)}, noMemo4},
      {"reference past the end", [&] { SetMemo(4, 0x700000); }, {repair_log::BlobOffset(4)}, noMemo4},
      {"unsaved open handle", [&] { SetMemo(4, 0xFFFFFFFE); }, {repair_log::BlobOffset(4)}, noMemo4},
      {"link into the header",
       [&] { SetNext(Memo(4), 100); },
       {repair_log::BadPointer("Invalid", 4), repair_log::SizeMismatch(4)},
       memo4Cut(494)},
      {"misaligned link",
       [&] { SetNext(Memo(4), Next(Memo(4)) + 3); },
       {repair_log::BadPointer("Invalid", 4), repair_log::SizeMismatch(4)},
       memo4Cut(494)},
      {"link past the end",
       [&] { SetNext(Memo(4), 0x100000); },
       {repair_log::BadPointer("Invalid", 4), repair_log::SizeMismatch(4)},
       memo4Cut(494)},
      {"link to another record's block",
       [&] { SetNext(Memo(4), Memo(2)); },
       {repair_log::BadPointer("Invalid", 4), repair_log::SizeMismatch(4)},
       memo4Cut(494)},
      {"last block linking back to the first",
       [&] { SetNext(Next(Next(Memo(4))), Memo(4)); },
       {repair_log::BadPointer("Recursive", 4)},
       unchanged},
      {"oversized total size", [&] { PatchU32(File("BLB"), Memo(4) + kTotalAt, 5000); },
       {repair_log::SizeMismatch(4)}, unchanged},
      {"total size 4 bytes short", [&] { PatchU32(File("BLB"), Memo(4) + kTotalAt, 1196); },
       {repair_log::SizeMismatch(4)}, unchanged},
      {"empty block ending the chain",
       [&] {
         // Row 2's memo (494 bytes, one full block) gets a second block, appended, holding nothing.
         const uint32_t spare = static_cast<uint32_t>(ReadFile(File("BLB")).size());
         PatchFile(File("BLB"), spare, std::string(512, '\0').data(), 512);
         PatchU32(File("BLB"), spare + 10, 2);
         PatchU32(File("BLB"), 13, spare + 512);
         SetNext(Memo(2), spare);
       },
       {repair_log::SizeMismatch(2)}, unchanged},
      {"short block inside the chain",
       [&] { PatchU16(File("BLB"), Next(Memo(4)) + kBytesUsedAt, 100); },
       {repair_log::SizeMismatch(4)},
       memo4Cut(594)},
      {"two fields sharing one chain",
       [&] { PatchU32(File("DAT"), RecordAt(3) + kPicAt + 1, Memo(3)); },
       {repair_log::BlobOffset(3)},
       [](std::vector<Row>& rows) { rows[2].pic.clear(); }},
      {"deleted record with a garbage reference", [&] { SetMemo(5, 0xDEADBEEF); }, {}, unchanged},
      {"torn last block",
       [&] { PatchFile(File("BLB"), static_cast<int64_t>(ReadFile(File("BLB")).size()), "torn", 4); },
       {repair_log::BlockAlignment()},
       unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = MakeRows(8, {5});
    BuildAfresh(rows);
    c.damage();
    EXPECT_EQ(Repair(), c.log);
    std::vector<Row> expected = Live(rows);
    c.expect(expected);
    std::vector<Row> live;
    EXPECT_EQ(Audit(path_, &live), "");
    EXPECT_EQ(live, expected);
    EXPECT_EQ(Repair(), std::vector<std::string>{});
    // Heavy allocation afterwards takes only free blocks.
    std::vector<Row> more = MakeRows(20);
    for (Row& row : more) row.id += 100, row.memo = Text(1500, row.id);
    AppendRows(path_, more);
    EXPECT_EQ(Repair(), std::vector<std::string>{});
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(Audit(path_, &live), "");
    const auto byId = [](const Row& a, const Row& b) { return a.id < b.id; };
    std::sort(live.begin(), live.end(), byId);  // new rows took the deleted slot
    EXPECT_EQ(live, expected);
  }
}

TEST_F(RepairBlobTest, EncryptedTableIsRepairedThroughItsCipherAndNeedsItsPassword) {
  Recreate(true);
  GetEngineSession()->AddPassword("Zelvo");
  const auto rows = MakeRows(6, {2});
  Build(rows);
  PatchU32(File("DAT"), 13, 40);  // the header's counts are not enciphered
  GetEngineSession()->RemovePassword("Zelvo");
  const auto before = Snapshot();
  TDataFile locked;
  locked.SetExclusive(true);
  locked.SetFileName(path_);
  EXPECT_EQ(CatchEngineError([&] { locked.RepairTable(); }).ErrorCode(), ec::PasswordRequired);
  EXPECT_TRUE(Snapshot() == before);
  GetEngineSession()->AddPassword("Zelvo");
  EXPECT_EQ(Repair(), std::vector<std::string>{repair_log::RecordCount()});
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  EXPECT_EQ(live, Live(rows));
}

TEST_F(RepairBlobTest, LoopLongerThanTheBlockCacheIsCutWithoutHanging) {
  const std::string memo = Text(600 * 494, 3);  // 600 blocks; the cache holds 511
  Build({{1, "Long", memo, {}, false}});
  const std::string blb = ReadFile(File("BLB"));
  const auto next = [&](uint32_t block) { return le::GetU32(reinterpret_cast<const uint8_t*>(&blb[block + kNextAt])); };
  uint32_t last = Memo(1);
  for (int i = 1; i < 600; ++i) last = next(last);
  SetNext(last, next(Memo(1)));  // back to the second block
  EXPECT_EQ(Repair(), std::vector<std::string>{repair_log::BadPointer("Recursive", 1)});
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0].memo == memo);
}

TEST_F(RepairBlobTest, FreedBlocksAreReusedSoRepeatedCyclesKeepTheFileSize) {
  // Each cycle deletes the two oldest rows and adds two, then repairs.
  std::vector<Row> rows;
  for (int id = 1; id <= 6; ++id) rows.push_back({id, "Row", Text(1200, id), {}, false});
  Build(rows);
  std::vector<int64_t> sizes;
  for (int cycle = 0, next = 7; cycle < 20; ++cycle) {
    {
      TDataFile table;
      table.SetExclusive(true);
      table.SetFileName(path_);
      table.Open();
      int freed = 0;
      for (uint32_t r = 1; r <= table.Header().RecordCount() && freed < 2; ++r) {
        TRecord* record = table.GetRecord(r, 1, rdForward);
        if (record->IsDeleted()) continue;
        table.FreeRecord(record);
        ++freed;
      }
      table.Close();
    }
    std::vector<Row> added;
    for (int i = 0; i < 2; ++i, ++next) added.push_back({next, "Row", Text(1200, next), {}, false});
    AppendRows(path_, added);
    EXPECT_EQ(Repair(), std::vector<std::string>{});
    ASSERT_EQ(Audit(path_), "");
    sizes.push_back(static_cast<int64_t>(ReadFile(File("BLB")).size()));
  }
  // Deleted rows keep their chains until the repair, so a cycle's new rows
  // need blocks beyond the six live memos' 18; never more than 24.
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_LE(sizes[i], 512 + 8 * 3 * 512) << "cycle " << i;
}

TEST_F(RepairBlobTest, ChainsAreReadInLargePiecesAndMendedAcrossFlushesOfTheBlockCache) {
  // Three pictures of 300 blocks each: more than the block cache holds.
  std::vector<Row> rows;
  for (int id = 1; id <= 3; ++id) rows.push_back({id, "Pic", {}, Text(300 * 494, id), false});
  Build(rows);
  // Every previous link wrong: the repair changes each block it passes, so
  // the cache fills with changed blocks and is written out mid-pass.
  std::string blb = ReadFile(File("BLB"));
  for (size_t at = 512; at + 512 <= blb.size(); at += 512) le::PutU32(reinterpret_cast<uint8_t*>(&blb[at + kPrevAt]), 7);
  WriteFile(File("BLB"), blb);
  EXPECT_EQ(Repair(), std::vector<std::string>{});
  std::vector<Row> live;
  EXPECT_EQ(Audit(path_, &live), "");
  EXPECT_EQ(live, rows);
  blb = ReadFile(File("BLB"));
  const auto u32 = [&](uint32_t at) { return le::GetU32(reinterpret_cast<const uint8_t*>(&blb[at])); };
  for (uint32_t r = 1; r <= 3; ++r) {
    uint32_t previous = 0;
    int blocks = 0;
    for (uint32_t at = Pic(r); at != 0 && blocks <= 300; previous = at, at = u32(at + kNextAt), ++blocks)
      ASSERT_EQ(u32(at + kPrevAt), previous) << "record " << r << ", block " << blocks;
    EXPECT_EQ(blocks, 300);
  }
  // The sound table's pass reads its 900 blocks in a few pieces.
  platform::fault::ScopedFaults faults;
  EXPECT_EQ(Repair(), std::vector<std::string>{});
  EXPECT_LT(platform::fault::Calls(platform::fault::Op::kRead), 90);
}

}  // namespace
