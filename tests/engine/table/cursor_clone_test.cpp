// Cursor clones, GotoRecordOf and the filter operations of a table cursor.
#include "cursor_fixture.h"

namespace {

// Returns false to hide a row. The cast needs a TDataFile behind the void pointer, so the tests
// pass t.get() as the first argument of AddFilter.
bool HideId40(void* table, const uint8_t* record, int32_t) {
  uint8_t id[4] = {};
  bool isNull = true;
  static_cast<TDataFile*>(table)->GetFieldValue(false, 1, record, id, isNull);
  return le::GetI32(id) != 40;
}

class CursorCloneTest : public CursorTest {
 protected:
  // Ids from the first row of the view to the last.
  static std::vector<int32_t> All(TDataFile& t) {
    // After First the next GetNextRecord delivers the first row itself, so no row is skipped. The
    // cursor ends up past the last row.
    t.First();
    return ReadForward(t);
  }
  // Both cursors agree on index, range, count, current row and rows.
  static void ExpectSameView(TDataFile& a, TDataFile& b) {
    // The position checks come first because ReadForward moves both cursors to the end; callers
    // that need the old row afterwards must find it again.
    EXPECT_EQ(b.GetCurrentIndex(), a.GetCurrentIndex());
    EXPECT_EQ(b.IsRangeSet(), a.IsRangeSet());
    EXPECT_EQ(b.GetRecordCount(), a.GetRecordCount());
    EXPECT_EQ(CurrentId(b), CurrentId(a));
    EXPECT_EQ(b.GetSequenceNumber(), a.GetSequenceNumber());
    EXPECT_EQ(ReadForward(b), ReadForward(a));  // from the row both stand on
    EXPECT_EQ(All(b), All(a));
  }
};

TEST_F(CursorCloneTest, RangeFiltersAndPositionCarryOver) {
  Fill();
  auto t = Cursor();
  t->SelectIndexByName("ByName");
  std::vector<uint8_t> low = Row(*t, -1, "n020"), high = Row(*t, -1, "n060");
  t->SetRange(false, low.data(), 0, high.data(), 0);
  AddGrpFilter(*t, 3, true);
  // Added but left inactive: the clone must carry it along without hiding the ids ending in 4.
  AddGrpFilter(*t, 4, false);
  TFilterHandle callback;
  ASSERT_EQ(t->AddFilter(t.get(), nullptr, 0, nullptr, HideId40, false, callback), ec::None);
  ASSERT_EQ(t->ActivateFilter(callback), ec::None);
  ASSERT_TRUE(t->FindKey(false, Row(*t, -1, "n035").data(), 0, false, 0, nullptr));

  std::unique_ptr<TDataFile> clone = t->CloneCursor();
  EXPECT_EQ(clone->Owner(), t.get());
  EXPECT_EQ(CurrentId(*clone), 35);
  // The two Grp filters, active or not; the callback filter is not counted.
  EXPECT_EQ(clone->IndexFile()->GetFilterCount(), 2);
  std::vector<int32_t> expected;
  // Of the 41 ids in the range, 23, 33, 43, 53 and 40 drop out and 36 are left.
  for (int32_t id = 20; id <= 60; ++id)
    if (id % 10 != 3 && id != 40) expected.push_back(id);
  EXPECT_EQ(All(*clone), expected);
  // All left the clone at the end, while t still stands on 35, so the clone goes back there before
  // the comparison.
  clone->FindKey(false, Row(*t, -1, "n035").data(), 0, false, 0, nullptr);
  ExpectSameView(*t, *clone);
}

TEST_F(CursorCloneTest, InMemoryAndPhysicalOrderStayAsTheyAre) {
  struct Case {
    bool inMemory;
    bool physical;
  } cases[] = {{false, true}, {true, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in memory " << c.inMemory << ", physical " << c.physical);
    const std::string name = c.inMemory ? "mem.DAT" : "disk.DAT";
    Fill(c.inMemory, name);
    auto t = Cursor(c.inMemory, false, name);
    t->LockRetryCount = 3;
    t->LockWaitTime = 7;
    if (c.physical) t->SelectIndex(kPhysicalOrder);
    t->GotoPosition(50);
    std::unique_ptr<TDataFile> clone = t->CloneCursor();
    EXPECT_EQ(clone->InMemory(), c.inMemory);
    EXPECT_EQ(clone->LockRetryCount, 3);
    EXPECT_EQ(clone->LockWaitTime, 7);
    // In physical order position 50 is slot 50, so 50 - 2 = 48; in the primary index it is the
    // 50th live row, id 50.
    EXPECT_EQ(CurrentId(*clone), c.physical ? 48 : 50);  // slots 21 and 42 are deleted
    ExpectSameView(*t, *clone);
  }
}

TEST_F(CursorCloneTest, ExclusiveTablesAreNotClonedNorMadeTemporaryWhileOpen) {
  Fill();
  auto t = Cursor(false, true);
  EXPECT_EQ(CatchEngineError([&] { t->CloneCursor(); }).ErrorCode(), ec::AccessDenied);
  EXPECT_EQ(CatchEngineError([&] { t->SetTemporary(true); }).ErrorCode(), ec::AlreadyInUse);
}

TEST_F(CursorCloneTest, GotoRecordOf) {
  Fill();
  auto a = Cursor();
  auto b = Cursor();
  b->SelectIndex(kByIdDown);
  AddGrpFilter(*b, 3, true);
  b->FindKey(false, Row(*b, 50).data(), 0, false, 0, nullptr);
  a->FindKey(false, Row(*a, 61).data(), 0, false, 0, nullptr);
  // The two cursors use different indexes, so the record is what is matched, not the position; 61
  // has Grp 1 and passes b's filter.
  EXPECT_EQ(b->GotoRecordOf(*a), ec::None);
  EXPECT_EQ(CurrentId(*b), 61);
  // Hidden from b: 8710, b stays.
  a->FindKey(false, Row(*a, 73).data(), 0, false, 0, nullptr);
  EXPECT_EQ(b->GotoRecordOf(*a), ec::RecordNotFound);
  EXPECT_EQ(CurrentId(*b), 61);
  // Physical order.
  b->SelectIndex(kPhysicalOrder);
  a->FindKey(false, Row(*a, 88).data(), 0, false, 0, nullptr);
  EXPECT_EQ(b->GotoRecordOf(*a), ec::None);
  EXPECT_EQ(CurrentId(*b), 88);
  // Four deleted slots, 21, 42, 63 and 84, lie before id 88, so its slot is 88 + 4 = 92. The
  // active filter on Grp 3 does not change this number.
  EXPECT_EQ(b->GetSequenceNumber(), 92);
}

TEST_F(CursorCloneTest, FilterOperationsMoveTheCursor) {
  Fill();
  auto t = Cursor();
  t->FindKey(false, Row(*t, 33).data(), 0, false, 0, nullptr);
  TFilterHandle handle = AddGrpFilter(*t, 3, true);
  EXPECT_EQ(CurrentId(*t), 34);  // the current row is hidden: the next one shown
  EXPECT_EQ(t->GetRecordCount(), 90);
  EXPECT_EQ(t->DeactivateFilter(handle), ec::None);
  EXPECT_EQ(t->GetRecordCount(), 100);
  EXPECT_EQ(CurrentId(*t), 34);
  int dummy = 0;
  EXPECT_EQ(t->DropFilter(TFilterHandle::Of(&dummy)), ec::InvalidFilterHandle);
  EXPECT_EQ(t->ActivateFilter(TFilterHandle::Of(&dummy)), ec::InvalidFilterHandle);
  ExpressionPtr tree = GrpNotEqual(*t, 5);
  // The tree is handed over with std::move but taken only on success, which is why the same tree
  // can be used again below.
  EXPECT_EQ(t->UpdateFilter(nullptr, 0, std::move(tree), handle), ec::InvalidFilterHandle);  // inactive
  EXPECT_NE(tree, nullptr);  // refused: still the caller's
  // A null handle activates the filter without naming it; UpdateFilter below needs its filter
  // active.
  EXPECT_EQ(t->ActivateFilter(nullptr), ec::None);
  EXPECT_EQ(t->UpdateFilter(nullptr, 0, std::move(tree), handle), ec::None);
  EXPECT_EQ(t->GetRecordCount(), 90);
  // 45 ends in 5 and is now hidden, so the search settles on 46.
  t->FindKey(false, Row(*t, 45).data(), 0, true, 0, nullptr);
  EXPECT_EQ(CurrentId(*t), 46);
  EXPECT_EQ(t->DropFilter(handle), ec::None);
  EXPECT_EQ(t->GetRecordCount(), 100);
  EXPECT_EQ(CurrentId(*t), 46);
}

TEST_F(CursorCloneTest, The129thFilterIsRefused) {
  Fill();
  auto t = Cursor();
  // None is activated, so inactive filters count towards the limit of 128 too.
  for (int i = 0; i < 128; ++i) AddGrpFilter(*t, i, false);
  ExpressionPtr tree = GrpNotEqual(*t, 1);
  TFilterHandle handle;
  EXPECT_EQ(CatchEngineError([&] {
              (void)t->AddFilter(nullptr, nullptr, 0, std::move(tree), nullptr, false, handle);
            }).ErrorCode(),
            ec::TooManyFilters);
  EXPECT_EQ(t->IndexFile()->GetFilterCount(), 128);
  EXPECT_FALSE(handle);
  EXPECT_NE(tree, nullptr);  // still the caller's
  // The callback filter is not one of the list.
  EXPECT_EQ(t->AddFilter(t.get(), nullptr, 0, nullptr, HideId40, false, handle), ec::None);
}

}  // namespace
