/*
 * Checks the record bitmap, in which record numbers start at 1 and each record has one bit. The
 * first tests pin down the layout, the limits of the searches and the bytewise operations with
 * small worked values. The later ones compare the searches, counts and runs with plain bit-by-bit
 * walks, over bitmaps chosen for their byte and word edges. The searches take the record as both
 * input and output, so the tests check its value after a miss as well as after a hit.
 */
#include "engine/table/record_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Builds a bitmap sized for records with the given ones set. SetRecordBit ignores a record beyond
// the bitmap, so a wrong number in set would be dropped without an error.
std::vector<uint8_t> Bits(uint32_t records, std::initializer_list<uint32_t> set) {
  std::vector<uint8_t> b(static_cast<size_t>(BitmapSizeFor(records)), 0);
  for (uint32_t r : set) SetRecordBit(r, b.data(), static_cast<int32_t>(b.size()));
  return b;
}

TEST(RecordBitmap, LayoutOneBitPerRecordLowBitFirst) {
  auto b = Bits(8, {1, 8});
  ASSERT_EQ(b.size(), 2u);
  // Record 1 is bit 0 (0x01) and record 8 is bit 7 (0x80) of the first byte, together 0x81.
  EXPECT_EQ(b[0], 0x81);
  EXPECT_EQ(b[1], 0x00);
  // Out-of-range records are ignored by every operation.
  for (uint32_t r : {0u, 17u, 1000u}) {
    // Two bytes hold records 1 to 16, so 0 lies just below the range and 17 just above it.
    SetRecordBit(r, b.data(), 2);
    EXPECT_FALSE(TestRecordBit(r, b.data(), 2));
  }
  EXPECT_EQ(b, Bits(8, {1, 8}));
  ClearRecordBit(8, b.data(), 2);
  EXPECT_EQ(b[0], 0x01);
}

TEST(RecordBitmap, FindNextAndPrior) {
  struct Case {
    std::vector<uint32_t> set;
    uint32_t from;
    uint32_t highest;
    bool found;
    uint32_t result;
  };
  // The search starts after from and includes highest: from 17 record 17 is not found again, while
  // record 1 is found with highest 1. Record 40 with highest 39 is a miss and leaves the record at
  // 3. Records 24 and 25 lie on either side of a byte edge.
  const Case next[] = {
      {{}, 0, 40, false, 0},     {{17}, 0, 40, true, 17}, {{17}, 17, 40, false, 17},
      {{3, 9}, 3, 40, true, 9},  {{3, 40}, 3, 39, false, 3}, {{1}, 0, 1, true, 1},
      {{24, 25}, 24, 40, true, 25},
  };
  for (const Case& c : next) {
    std::vector<uint8_t> b(6, 0);
    for (uint32_t r : c.set) SetRecordBit(r, b.data(), 6);
    uint32_t r = c.from;
    EXPECT_EQ(FindNextRecord(b.data(), 6, r, c.highest), c.found) << c.from;
    EXPECT_EQ(r, c.result);
  }
  // The search starts before from, and highest is not used here. A start of 500, far past the 48
  // records of the six bytes, must still find record 48.
  const Case prior[] = {
      {{1, 2}, 1, 0, false, 1}, {{1, 2}, 2, 0, true, 1}, {{17}, 40, 0, true, 17},
      {{}, 40, 0, false, 40},   {{8, 30}, 30, 0, true, 8}, {{48}, 500, 0, true, 48},
  };
  for (const Case& c : prior) {
    std::vector<uint8_t> b(6, 0);
    for (uint32_t r : c.set) SetRecordBit(r, b.data(), 6);
    uint32_t r = c.from;
    EXPECT_EQ(FindPriorRecord(b.data(), 6, r), c.found) << c.from;
    EXPECT_EQ(r, c.result);
  }
}

TEST(RecordBitmap, SpareBitsNeverShow) {
  // 10 records: 2 bytes, records 11..16 are spare.
  std::vector<uint8_t> b(2, 0);
  BitmapSetAll(b.data(), 2);
  EXPECT_EQ(CountRecords(b.data(), 2, 10), 10u);
  // Record 11 is set at this point, so only the limit of 10 keeps the search from returning it.
  uint32_t r = 10;
  EXPECT_FALSE(FindNextRecord(b.data(), 2, r, 10));
  BitmapClearAll(b.data(), 2);
  // Source and destination are the same buffer, so the inversion must work in place. It sets the
  // spare bits too, and the count must still be 10.
  BitmapNot(b.data(), b.data(), 2);
  EXPECT_EQ(CountRecords(b.data(), 2, 10), 10u);
}

TEST(RecordBitmap, BytewiseOperationsCoverEveryByte) {
  const int32_t size = 65536 * 2;
  std::vector<uint8_t> a(size, 0xF0), b(size, 0x3C);
  // The result goes into the second bitmap: 0xF0 and 0x3C give 0x30, which or 0xF0 gives 0xF0, and
  // inverted 0x0F. The last byte is checked because it lies well past the first 65536.
  BitmapAnd(a.data(), b.data(), size);
  EXPECT_EQ(b.back(), 0x30);
  BitmapOr(a.data(), b.data(), size);
  EXPECT_EQ(b.back(), 0xF0);
  BitmapNot(b.data(), b.data(), size);
  EXPECT_EQ(b.front(), 0x0F);
  EXPECT_EQ(b.back(), 0x0F);
  // Each byte is now 0x0F, four records of eight, hence size times 4.
  EXPECT_EQ(CountRecords(b.data(), size, static_cast<uint32_t>(size) * 8), static_cast<uint32_t>(size) * 4);
}

// The walks as the bitmap defines them, one bit at a time: what the word-wise
// ones must answer.
namespace bitwise {

bool Set(const std::vector<uint8_t>& b, int64_t record) {
  // The range is tested first, so a record below 1 or past the end never indexes the vector.
  return record >= 1 && (record - 1) / 8 < static_cast<int64_t>(b.size()) &&
         ((b[static_cast<size_t>((record - 1) / 8)] >> ((record - 1) % 8)) & 1) != 0;
}

bool FindNext(const std::vector<uint8_t>& b, uint32_t& record, uint32_t highest) {
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(b.size()) * 8, highest);
  // The 64-bit counter keeps record + 1 from wrapping at the top of the 32-bit range.
  for (int64_t r = int64_t{record} + 1; r <= limit; ++r)
    if (Set(b, r)) {
      record = static_cast<uint32_t>(r);
      return true;
    }
  return false;
}

bool FindPrior(const std::vector<uint8_t>& b, uint32_t& record) {
  // A start past the end is pulled back to the last bit; a start of 0 gives -1 and the loop does
  // not run.
  for (int64_t r = std::min<int64_t>(int64_t{record} - 1, static_cast<int64_t>(b.size()) * 8); r >= 1; --r)
    if (Set(b, r)) {
      record = static_cast<uint32_t>(r);
      return true;
    }
  return false;
}

}  // namespace bitwise

// Bitmaps whose set records sit at byte and word edges, sparse and dense,
// with spare bits set past the last record.
std::vector<std::vector<uint8_t>> EdgeBitmaps() {
  std::vector<std::vector<uint8_t>> maps;
  maps.push_back(Bits(0, {}));
  maps.push_back(Bits(1, {1}));
  maps.push_back(Bits(200, {}));
  maps.push_back(Bits(200, {8, 9, 63, 64, 65, 128, 129, 192}));
  maps.push_back(Bits(200, {1, 200}));
  maps.push_back(Bits(130, {64}));
  std::vector<uint8_t> full(26, 0xFF);
  // The vector is copied here, so the changes to full below make a second map and leave this one
  // all ones.
  maps.push_back(full);
  full[8] = 0xEF;   // record 69 missing
  full[16] = 0x7F;  // record 136 missing
  maps.push_back(full);
  std::vector<uint8_t> alternate(17, 0x55);
  maps.push_back(alternate);
  return maps;
}

TEST(RecordBitmap, WalksAndCountsAnswerAsTheBitByBitWalkOnEveryEdge) {
  for (const auto& b : EdgeBitmaps()) {
    const auto size = static_cast<int32_t>(b.size());
    // Goes ten records past the last bit, so limits and starts outside the bitmap are tried too.
    const uint32_t top = static_cast<uint32_t>(size) * 8 + 10;
    for (uint32_t highest = 0; highest <= top; ++highest) {
      uint32_t expected = 0;
      for (uint32_t r = 1; r <= highest; ++r) expected += bitwise::Set(b, r) ? 1 : 0;
      ASSERT_EQ(CountRecords(b.data(), size, highest), expected) << size << " " << highest;
    }
    for (uint32_t from = 0; from <= top; ++from) {
      for (uint32_t highest : {0u, 1u, 63u, 64u, 65u, top / 2, top}) {
        // Both begin at from and are compared after the call, which also shows that a miss leaves
        // the record unchanged.
        uint32_t want = from, got = from;
        ASSERT_EQ(FindNextRecord(b.data(), size, got, highest), bitwise::FindNext(b, want, highest))
            << size << " " << from << " " << highest;
        ASSERT_EQ(got, want);
      }
      uint32_t want = from, got = from;
      ASSERT_EQ(FindPriorRecord(b.data(), size, got), bitwise::FindPrior(b, want)) << size << " " << from;
      ASSERT_EQ(got, want);
    }
  }
}

TEST(RecordBitmap, RunsCountTheConsecutiveRecordsABitByBitWalkFinds) {
  for (const auto& b : EdgeBitmaps()) {
    const auto size = static_cast<int32_t>(b.size());
    const uint32_t top = static_cast<uint32_t>(size) * 8 + 3;
    for (uint32_t from = 0; from <= top; ++from)
      for (uint32_t most : {0u, 1u, 7u, 64u, 1000u})
        for (uint32_t highest : {0u, 65u, top}) {
          // Both runs include from itself. With 63, 64 and 65 set, from 64 and most 7, forward is
          // 2 (64, 65) when highest allows it and backward is 2 (64, 63). The test from >=
          // backward + 1 stops at record 1, before the unsigned subtraction could reach 0.
          uint32_t forward = 0, backward = 0;
          while (forward < most && from + forward <= highest && bitwise::Set(b, from + forward)) ++forward;
          while (backward < most && from >= backward + 1 && bitwise::Set(b, from - backward)) ++backward;
          ASSERT_EQ(CountRunForward(b.data(), size, from, most, highest), forward) << size << " " << from;
          ASSERT_EQ(CountRunBackward(b.data(), size, from, most), backward) << size << " " << from;
        }
  }
}

}  // namespace
