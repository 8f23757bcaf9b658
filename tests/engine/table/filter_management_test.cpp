// The filter list of a cursor: handles and statuses, the callback filter,
// bitmaps of ranges and deleted records, and trees of every depth.
#include "filter_fixture.h"

namespace {

bool AcceptEven(void*, const uint8_t* record, int32_t) { return RecordIdOf(record) % 2 == 0; }
bool AcceptAll(void*, const uint8_t*, int32_t) { return true; }

// 100 records whose N is their number; records 5, 50 and 95 deleted; an
// index on N.
class FilterListTest : public FilterTableTest {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 100; ++i) {
      std::vector<uint8_t>& r = table_.Append();
      ExpressionValue n = IntValue(i);
      table_.Set(r, 1, &n);
      if (i == 5 || i == 50 || i == 95) r[0] = 1;
    }
    CreateIndexFile(table_);
    const uint16_t numbers[16] = {1};
    const uint8_t flags[16] = {};
    file_->DefinePrimaryIndex(5, 1, false, false, true, numbers, flags);
    file_->AddIndex("ByN", static_cast<uint16_t>(table_.KeyLength({1}, true)), 1, false, false,
                    false, numbers, flags);
    table_.IndexAll(*file_);
    file_->SelectIndex(1);
  }

  // A bound of the secondary index on N: the value, then the record-ID
  // suffix filled with fill.
  std::vector<uint8_t> RangeKey(int32_t v, uint8_t fill) {
    std::vector<uint8_t> key(9, fill);
    key[0] = 1;
    KeyBytes4 b = Int32ToKey(v);
    std::copy(b.begin(), b.end(), key.begin() + 1);
    return key;
  }
  ExpressionPtr Compare(uint32_t op, int32_t v) {
    return OperatorNode(nkBinary, op, ColumnNode(table_.Field(1)), ConstantNode(IntValue(v)));
  }
  TFilterHandle Add(ExpressionPtr tree, bool cumulative = false) {
    TFilterHandle handle;
    EXPECT_EQ(file_->AddFilter(nullptr, nullptr, 0, std::move(tree), nullptr, cumulative, handle),
              ec::None);
    return handle;
  }
  std::vector<uint32_t> Visible() {
    file_->PrepareFilters();
    file_->CombineFilters();
    return BitmapRecords(file_->CursorBitmap().Data(), file_->CursorBitmap().Size(), 100);
  }
  static std::vector<uint32_t> Span(uint32_t from, uint32_t to) {
    std::vector<uint32_t> v;
    for (uint32_t n = from; n <= to; ++n)
      if (n != 5 && n != 50 && n != 95) v.push_back(n);
    return v;
  }

  MemoryTable table_{testing_support::TableSchema().Field("N", fcInteger)};
};

TEST_F(FilterListTest, HandlesAndStatuses) {
  TFilterHandle handle;
  EXPECT_EQ(file_->AddFilter(nullptr, nullptr, 0, nullptr, nullptr, false, handle),
            ec::InvalidFilter);
  ExpressionPtr stranger = Compare(opEqual, 1);
  stranger->Left->FieldNumber = 9;
  EXPECT_EQ(file_->AddFilter(nullptr, nullptr, 0, std::move(stranger), nullptr, false, handle),
            ec::InvalidFilter);
  EXPECT_NE(stranger, nullptr);  // refused: still the caller's
  TFilterHandle filter = Add(Compare(opLess, 10));
  int unknown = 0;
  EXPECT_EQ(file_->ActivateFilter(TFilterHandle::Of(&unknown)), ec::InvalidFilterHandle);
  EXPECT_EQ(file_->DeactivateFilter(TFilterHandle::Of(&unknown)), ec::InvalidFilterHandle);
  EXPECT_EQ(file_->DropFilter(TFilterHandle::Of(&unknown)), ec::InvalidFilterHandle);
  EXPECT_EQ(file_->EvaluateFilter(filter), ec::InvalidFilterHandle);  // not active
  ExpressionPtr replacement = Compare(opGreater, 90);
  EXPECT_EQ(file_->UpdateFilter(nullptr, 0, std::move(replacement), filter),
            ec::InvalidFilterHandle);
  EXPECT_EQ(file_->UpdateFilter(nullptr, 0, nullptr, filter), ec::InvalidFilter);
  EXPECT_FALSE(file_->BitmapMode());
  EXPECT_EQ(file_->ActivateFilter(nullptr), ec::None);
  EXPECT_TRUE(file_->BitmapMode());
  EXPECT_EQ(Visible(), Span(1, 9));
  EXPECT_EQ(file_->DropFilter(filter), ec::None);
  EXPECT_FALSE(file_->BitmapMode());
  EXPECT_EQ(file_->GetFilterCount(), 0);
}

TEST_F(FilterListTest, CallbackFilter) {
  TFilterHandle first;
  TFilterHandle second;
  ASSERT_EQ(file_->AddFilter(nullptr, nullptr, 0, nullptr, AcceptAll, false, first),
            ec::None);
  ASSERT_EQ(file_->AddFilter(&second, nullptr, 0, nullptr, AcceptEven, false, second),
            ec::None);
  EXPECT_EQ(file_->GetFilterCallback(), AcceptEven);  // the second replaced the first
  EXPECT_EQ(file_->GetFilterCallbackData(), &second);
  TFilterHandle expression = Add(Compare(opLess, 10));
  EXPECT_EQ(file_->ActivateFilter(nullptr), ec::None);
  EXPECT_FALSE(file_->FilterCallbackActive());  // the null handle leaves the callback alone
  EXPECT_TRUE(file_->CallbackAccepts(3));
  EXPECT_EQ(file_->ActivateFilter(second), ec::None);
  EXPECT_FALSE(file_->CallbackAccepts(3));
  EXPECT_TRUE(file_->CallbackAccepts(4));
  EXPECT_EQ(file_->DropFilter(second), ec::None);
  EXPECT_EQ(file_->GetFilterCallback(), nullptr);
  EXPECT_EQ(file_->GetFilter(0), expression.Id());  // dropping the callback left the filter
  EXPECT_EQ(Visible(), Span(1, 9));
}

// A key range on the cursor's index makes the same bitmap whether it is
// marked directly (10 % of the table) or through its complement (90 %).
TEST_F(FilterListTest, RangeBitmapNarrowAndWide) {
  struct Case {
    int32_t from, to;
  };
  for (Case c : {Case{20, 29}, Case{6, 96}, Case{0, 200}, Case{60, 40}}) {
    file_->SetRangeStart(RangeKey(c.from, 0x00).data());
    file_->SetRangeEnd(RangeKey(c.to, 0xFF).data());
    file_->SetRangeActive();
    file_->ApplyRange();
    Add(Compare(opGreater, 0));
    EXPECT_EQ(file_->ActivateFilter(nullptr), ec::None);
    std::vector<uint32_t> expected =
        c.from > c.to ? std::vector<uint32_t>{} : Span(std::max(c.from, 1), std::min(c.to, 100));
    EXPECT_EQ(Visible(), expected) << c.from << ".." << c.to;
    file_->DropAllFilters();
    file_->ResetRange();
  }
}

// In physical order the deleted records are hidden without any filter.
TEST_F(FilterListTest, PhysicalOrderHidesDeletedRecords) {
  file_->SelectIndex(kPhysicalOrder);
  file_->UpdateFilterState();
  EXPECT_TRUE(file_->BitmapMode());
  EXPECT_EQ(Visible(), Span(1, 100));
  EXPECT_EQ(file_->VisibleCount(), 97u);
}

// A cumulative filter re-evaluated alone starts from the filters before it;
// an updated filter is evaluated again when the bitmaps are combined.
TEST_F(FilterListTest, CumulativeAndUpdatedFilters) {
  TFilterHandle first = Add(Compare(opLess, 30));
  // Under an OR with a constant the comparison is read record by record.
  TFilterHandle second = Add(
      OperatorNode(nkBinary, opOr, Compare(opGreater, 20), ConstantNode(IntValue(0, fcBoolean))), true);
  EXPECT_EQ(file_->ActivateFilter(nullptr), ec::None);
  EXPECT_EQ(Visible(), Span(21, 29));
  table_.reads = 0;
  EXPECT_EQ(file_->EvaluateFilter(second), ec::None);
  EXPECT_EQ(table_.reads, 28);  // only what the first filter left
  EXPECT_EQ(BitmapRecords(file_->GetFilter(1)->GetBitmap().Data(), file_->BitmapSize(), 100),
            Span(21, 29));

  EXPECT_EQ(file_->UpdateFilter(nullptr, 0, Compare(opGreater, 25), second), ec::None);
  file_->CombineFilters();
  EXPECT_EQ(BitmapRecords(file_->CursorBitmap().Data(), file_->BitmapSize(), 100), Span(26, 29));
  EXPECT_EQ(file_->VisibleCount(), 4u);
  EXPECT_EQ(file_->DeactivateFilter(first), ec::None);
  file_->CombineFilters();
  EXPECT_EQ(file_->VisibleCount(), 73u);  // 26..100 without 50 and 95
}

// Ten thousand ORs are refused with 10051; an IN list of ten thousand
// constants is evaluated, through the index and record by record.
TEST_F(FilterListTest, DeepTrees) {
  ExpressionPtr ors = Compare(opEqual, 0);
  for (int i = 1; i < 10000; ++i)
    ors = OperatorNode(nkBinary, opOr, std::move(ors), Compare(opEqual, i));
  TFilterHandle handle;
  EXPECT_EQ(file_->AddFilter(nullptr, nullptr, 0, std::move(ors), nullptr, false, handle),
            ec::InvalidFilter);
  ors.reset();  // refused: still the caller's

  for (bool indexed : {true, false}) {
    ExpressionPtr list;
    for (int i = 10000; i >= 1; --i) {
      ExpressionPtr e = ConstantNode(IntValue(i % 2 == 0 ? i : -i));
      e->Right = std::move(list);
      list = std::move(e);
    }
    ExpressionPtr column = ColumnNode(table_.Field(1));
    ExpressionPtr in = OperatorNode(nkPredicate, opIn, std::move(column), std::move(list));
    // Under an OR with a constant the list goes record by record.
    ExpressionPtr tree =
        indexed ? std::move(in)
                : OperatorNode(nkBinary, opOr, std::move(in), ConstantNode(IntValue(0, fcBoolean)));
    Add(std::move(tree));
    EXPECT_EQ(file_->ActivateFilter(nullptr), ec::None);
    std::vector<uint32_t> even;
    for (uint32_t n : Span(1, 100))
      if (n % 2 == 0) even.push_back(n);
    EXPECT_EQ(Visible(), even);
    file_->DropAllFilters();
  }
}

}  // namespace
