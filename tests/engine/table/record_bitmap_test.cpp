#include "engine/table/record_bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> Bits(uint32_t records, std::initializer_list<uint32_t> set) {
  std::vector<uint8_t> b(static_cast<size_t>(BitmapSizeFor(records)), 0);
  for (uint32_t r : set) SetRecordBit(r, b.data(), static_cast<int32_t>(b.size()));
  return b;
}

TEST(RecordBitmap, LayoutOneBitPerRecordLowBitFirst) {
  auto b = Bits(8, {1, 8});
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0], 0x81);
  EXPECT_EQ(b[1], 0x00);
  // Out-of-range records are ignored by every operation.
  for (uint32_t r : {0u, 17u, 1000u}) {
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
  uint32_t r = 10;
  EXPECT_FALSE(FindNextRecord(b.data(), 2, r, 10));
  BitmapClearAll(b.data(), 2);
  BitmapNot(b.data(), b.data(), 2);
  EXPECT_EQ(CountRecords(b.data(), 2, 10), 10u);
}

TEST(RecordBitmap, BytewiseOperationsCoverEveryByte) {
  const int32_t size = 65536 * 2;
  std::vector<uint8_t> a(size, 0xF0), b(size, 0x3C);
  BitmapAnd(a.data(), b.data(), size);
  EXPECT_EQ(b.back(), 0x30);
  BitmapOr(a.data(), b.data(), size);
  EXPECT_EQ(b.back(), 0xF0);
  BitmapNot(b.data(), b.data(), size);
  EXPECT_EQ(b.front(), 0x0F);
  EXPECT_EQ(b.back(), 0x0F);
  EXPECT_EQ(CountRecords(b.data(), size, static_cast<uint32_t>(size) * 8), static_cast<uint32_t>(size) * 4);
}

}  // namespace
