// Index selection, partial key search and key ranges of the table cursor.
#include "cursor_fixture.h"

namespace {

class CursorSearchTest : public CursorTest {
 protected:
  void SetUp() override {
    Fill();
    t_ = Cursor();
  }
  // Range over the current index from records (null: no bound); first and
  // last Id of the view and its size.
  struct View {
    int32_t first, last, count;
    bool operator==(const View&) const = default;
  };
  View RangeView(const std::vector<uint8_t>* low, const std::vector<uint8_t>* high) {
    t_->SetRange(false, low ? low->data() : nullptr, 0, high ? high->data() : nullptr, 0);
    View v{};
    v.count = t_->GetRecordCount();
    t_->First();
    std::vector<int32_t> ids = ReadForward(*t_);
    if (!ids.empty()) {
      v.first = ids.front();
      v.last = ids.back();
    }
    EXPECT_EQ(static_cast<int32_t>(ids.size()), v.count);
    return v;
  }

  std::unique_ptr<TDataFile> t_;
};



TEST_F(CursorSearchTest, RangeBoundsInBothDirections) {
  TDataFile& t = *t_;
  const std::vector<uint8_t> id10 = Row(t, 10), id90 = Row(t, 90), grp3 = Row(t, -1, nullptr, 3);
  struct Case {
    const char* what;
    uint8_t slot;
    const std::vector<uint8_t>* low;
    const std::vector<uint8_t>* high;
    View view;
  } cases[] = {
      {"both bounds", 0, &id10, &id90, {10, 90, 81}},
      {"no start", 0, nullptr, &id10, {1, 10, 10}},
      {"no end", 0, &id90, nullptr, {90, 100, 11}},
      {"neither", 0, nullptr, nullptr, {1, 100, 100}},
      {"descending, both", kByIdDown, &id90, &id10, {90, 10, 81}},
      {"descending, no start", kByIdDown, nullptr, &id90, {100, 90, 11}},
      {"descending, no end", kByIdDown, &id10, nullptr, {10, 1, 10}},
      // The record-ID suffix of a non-unique index is open at both ends.
      {"non-unique, one value", kByGrp, &grp3, &grp3, {3, 93, 10}},
      {"non-unique, no end", kByGrp, &grp3, nullptr, {3, 99, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.SelectIndex(c.slot);
    EXPECT_TRUE(RangeView(c.low, c.high) == c.view);
    EXPECT_TRUE(t.IsRangeSet());
  }
  // The same holds with a filter active, where the range becomes a bitmap.
  t.SelectIndex(kByIdDown);
  AddGrpFilter(t, 5, true);
  EXPECT_TRUE(RangeView(nullptr, &id90) == (View{100, 90, 10}));
  EXPECT_TRUE(RangeView(&id10, nullptr) == (View{10, 1, 9}));
  t.CancelRange();
  EXPECT_FALSE(t.IsRangeSet());
  EXPECT_EQ(t.GetRecordCount(), 90);
}

TEST_F(CursorSearchTest, PartialAndClampedFindKey) {
  TDataFile& t = *t_;
  struct Case {
    const char* what;
    uint8_t slot;
    std::vector<uint8_t> source;
    int fieldCount;
    int partialLength;
    bool nearest;
    bool found;
    int32_t current;
  } cases[] = {
      // A prefix of the name, upper-cased for the case-insensitive index.
      {"prefix", kByName, Row(t, -1, "N05"), 0, 3, false, true, 50},
      {"prefix longer than the field", kByName, Row(t, -1, "n077"), 0, 200, false, true, 77},
      {"field count beyond the key", 0, Row(t, 42), 5, 0, false, true, 42},
      {"field count and prefix beyond the key", 0, Row(t, 43), 9, 9, false, true, 43},
      {"negative arguments", 0, Row(t, 44), -2, -7, false, true, 44},
      {"prefix missing, stays", kByName, Row(t, -1, "n5"), 0, 2, false, false, 44},
      {"prefix missing, nearest", kByName, Row(t, -1, "n5"), 0, 2, true, false, 100},
      // All key fields of a non-unique index, ignoring the record ID: the
      // first of ten equal keys.
      {"non-unique", kByGrp, Row(t, 55, nullptr, 7), 0, 0, false, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.SelectIndex(c.slot);
    std::vector<uint8_t> out(static_cast<size_t>(t.GetRecordSize()), 0);
    EXPECT_EQ(t.FindKey(false, c.source.data(), c.fieldCount, c.nearest, c.partialLength, out.data()),
              c.found);
    EXPECT_EQ(CurrentId(t), c.current);
    EXPECT_EQ(IntField(t, out.data(), 1), c.current);
  }
  EXPECT_FALSE(t.FindKey(false, nullptr, 0, true, 0, nullptr));
  // A raw key of the selected index.
  t.SelectIndex(0);
  std::vector<uint8_t> key(t.GetKeyLength());
  t.BuildKey(0, Row(t, 61).data(), key.data(), Row(t, 61).data());
  EXPECT_TRUE(t.FindKey(true, key.data(), 0, false, 0, nullptr));
  EXPECT_EQ(CurrentId(t), 61);
}

TEST_F(CursorSearchTest, IndexSelection) {
  TDataFile& t = *t_;
  // The current record stays current in the new order.
  t.FindKey(false, Row(t, 37).data(), 0, false, 0, nullptr);
  t.SelectIndexByName("ByGrp");
  EXPECT_EQ(t.GetCurrentIndex(), kByGrp);
  EXPECT_EQ(CurrentId(t), 37);
  std::vector<uint8_t> b(static_cast<size_t>(t.GetRecordSize()));
  ASSERT_EQ(t.GetNextRecord(b.data()), ec::None);
  EXPECT_EQ(IntField(t, b.data(), 1), 47);
  EXPECT_EQ(t.GetCurrentIndexName(), "ByGrp");
  EXPECT_EQ(t.GetKeyFieldCount(), 1);
  EXPECT_FALSE(t.IsIndexUnique());

  // From physical order, the name last used still selects its index.
  t.SelectIndex(kPhysicalOrder);
  EXPECT_EQ(t.GetCurrentIndexName(), "");
  t.SelectIndexByName("bygrp");
  EXPECT_EQ(t.GetCurrentIndex(), kByGrp);
  EXPECT_EQ(CurrentId(t), 47);

  // An unknown name: 10022, the primary index selected and usable.
  EXPECT_EQ(CatchEngineError([&] { t.SelectIndexByName("Nope"); }).ErrorCode(), ec::InvalidIndexName);
  EXPECT_EQ(t.GetCurrentIndex(), 0);
  EXPECT_EQ(CurrentId(t), 47);
  ASSERT_EQ(t.GetNextRecord(b.data()), ec::None);
  EXPECT_EQ(IntField(t, b.data(), 1), 48);
  t.SelectIndexByName("");
  EXPECT_EQ(t.GetCurrentIndex(), 0);
  // Slots that hold no index are refused, the cursor unchanged.
  for (uint8_t slot : {uint8_t{4}, uint8_t{30}, uint8_t{40}}) {
    EXPECT_EQ(CatchEngineError([&] { t.SelectIndex(slot); }).ErrorCode(), ec::InvalidIndexName);
    EXPECT_EQ(t.GetCurrentIndex(), 0);
  }
}

}  // namespace
