// Locate and Lookup on a table component: a key seek on the current index,
// on a cloned lookup cursor, or a scan under a temporary filter.
#include <gtest/gtest.h>

#include "fish_table.h"

namespace {

using namespace fish;

using LocateOnTable = FishTableTest;

// Checks that a table search finds the right row whichever of its three paths it takes, and that a
// miss, a refusal or a read failure leaves the table usable. Each test opens the eight-row table
// itself and steers the path through the current index, the fields named and the case option. A
// non-null LookupCursor afterwards shows that a clone did the work. The helper packs one value per
// field of a semicolon list into a single array variant.
Variant Values(std::vector<Variant> v) { return Variant(std::move(v)); }

TEST_F(LocateOnTable, FindsByKeySeekThroughACloneOrByScan) {
  // Only kClone is visible from outside, through LookupCursor. Both other paths must leave it
  // null, so a scan case that follows a clone case also needs the earlier clone to be gone.
  enum How { kOwnIndex, kClone, kScan };
  const struct {
    const char* index;
    const char* fields;
    Variant values;
    TLocateOptions options;
    int expected;  // Id; 0 for none
    How how;
  } cases[] = {
      {"", "Id", Variant(6), {}, 6, kOwnIndex},
      {"ByName", "Name", Variant("BETTA"), {loCaseInsensitive}, 3, kOwnIndex},
      {"ByCatQty", "Category;Qty", Values({Variant("Tank"), Variant(7)}), {}, 4, kOwnIndex},
      {"", "Name", Variant("betta"), {loCaseInsensitive}, 3, kClone},
      {"", "Category;Qty", Values({Variant("Pond"), Variant(20)}), {}, 7, kClone},
      {"", "Tank Size", Variant(200), {}, 7, kScan},
      {"", "Name", Variant("Betta"), {}, 3, kScan},
      {"", "Category", Variant("TANK"), {loCaseInsensitive}, 1, kScan},
      // Partial keys: the first row in the order searched whose text begins so.
      {"ByName", "Name", Variant("sm"), {loCaseInsensitive, loPartialKey}, 8, kOwnIndex},
      {"", "Name", Variant("sm"), {loCaseInsensitive, loPartialKey}, 8, kClone},
      {"", "Name", Variant("Sm"), {loPartialKey}, 7, kScan},
      // A case-sensitive search never takes a case-insensitive index's word.
      {"ByCode", "Code", Variant("abc"), {}, 0, kScan},
      {"ByCode", "Code", Variant("abc"), {loCaseInsensitive}, 1, kOwnIndex},
      {"", "Qty", Variant(99), {}, 0, kScan},
  };
  table_->Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " / " + c.fields);
    table_->SetIndexName(c.index);
    // Starting on the second row makes a miss testable: a search that went back to the first row
    // would show. For Qty 99 in Id order the cursor has to stay on Id 2.
    table_->First();
    table_->Next();
    const int before = CurrentId(*table_);
    const bool found = table_->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expected != 0);
    EXPECT_EQ(CurrentId(*table_), c.expected != 0 ? c.expected : before);
    EXPECT_EQ(table_->LookupCursor() != nullptr, c.how == kClone);
    EXPECT_EQ(table_->RecordCount(), 8);  // no filter left behind
  }
}

TEST_F(LocateOnTable, OneRowIsFoundAlikeByKeySeekCloneAndScan) {
  // Without "ByName" there is no index for a clone to use, so the same search on this table has to
  // scan.
  CreateFish("nameless.DAT", false);
  TVarnelTable* nameless = NewTable("nameless.DAT");
  nameless->Open();
  table_->Open();
  table_->SetIndexName("ByName");
  ASSERT_TRUE(table_->Locate("Name", Variant("GUPPY"), {loCaseInsensitive}));
  EXPECT_EQ(CurrentId(*table_), 5);
  // Back on the primary index, while "ByName" still exists in the file, so the search goes through
  // a clone.
  table_->SetIndexName("");
  ASSERT_TRUE(table_->Locate("Name", Variant("GUPPY"), {loCaseInsensitive}));
  EXPECT_EQ(CurrentId(*table_), 5);
  EXPECT_NE(table_->LookupCursor(), nullptr);
  ASSERT_TRUE(nameless->Locate("Name", Variant("GUPPY"), {loCaseInsensitive}));
  EXPECT_EQ(CurrentId(*nameless), 5);
  EXPECT_EQ(nameless->LookupCursor(), nullptr);
}

TEST_F(LocateOnTable, OneCloneServesTheSameFieldsUntilTheFiltersChange) {
  table_->Open();
  ASSERT_TRUE(table_->Locate("Category;Qty", Values({Variant("Pond"), Variant(12)}), {}));
  TDataFile* clone = table_->LookupCursor();
  ASSERT_NE(clone, nullptr);
  // Other values for the same fields: Tank with 5 is row 1, where the first search found row 3.
  // The pointer comparison shows that the cursor was reused and not rebuilt.
  ASSERT_TRUE(table_->Locate("Category;Qty", Values({Variant("Tank"), Variant(5)}), {}));
  EXPECT_EQ(CurrentId(*table_), 1);
  EXPECT_EQ(table_->LookupCursor(), clone);
  // Setting the text is enough to drop the clone; the filter is never switched on here.
  table_->SetFilterText("Qty > 6");
  EXPECT_EQ(table_->LookupCursor(), nullptr);
}

// A search value must not be cut to the field's size. Cut to 20 characters, the 29-character text
// would equal the inserted name and match wrongly, on the own index, through the clone and in the
// scan.
TEST_F(LocateOnTable, ATextLongerThanItsFieldMatchesNoRow) {
  table_->Open();
  table_->Insert();
  table_->FieldByName("Name")->SetAsString("Angelfish of Zelvo 1");  // all 20 characters
  table_->FieldByName("Category")->SetAsString("Tank");
  table_->FieldByName("Qty")->SetAsInteger(1);
  table_->Post();
  const std::string longer = "Angelfish of Zelvo 1 and more";
  table_->SetIndexName("ByName");
  EXPECT_FALSE(table_->Locate("Name", Variant(longer), {loCaseInsensitive}));
  table_->SetIndexName("");
  EXPECT_FALSE(table_->Locate("Name", Variant(longer), {loCaseInsensitive}));
  // Category holds 10 characters and this value has 13. Qty 1 belongs to the new row alone, so
  // only the text can rule that row out.
  EXPECT_FALSE(table_->Locate("Category;Qty", Values({Variant("Tank and more"), Variant(1)}), {}));
  EXPECT_FALSE(table_->Locate("Name", Variant(longer), {}));
  // The text at exactly the field's full length is found, so the misses above are not due to a
  // missing row.
  EXPECT_TRUE(table_->Locate("Name", Variant("angelfish of zelvo 1"), {loCaseInsensitive}));
}

// On a shared table this search would use a clone, as "betta" does in the first test. Here the row
// must be found with no second cursor.
TEST_F(LocateOnTable, AnExclusiveTableIsSearchedWithoutAClone) {
  table_->SetExclusive(true);
  table_->Open();
  ASSERT_TRUE(table_->Locate("Name", Variant("smolt"), {loCaseInsensitive}));
  EXPECT_EQ(CurrentId(*table_), 7);
  EXPECT_EQ(table_->LookupCursor(), nullptr);
}

TEST_F(LocateOnTable, AMissingFieldRaisesBeforeAnythingChanges) {
  table_->Open();
  table_->Next();
  table_->Edit();
  // An unposted value that differs from the stored NULL of row 2. It survives only if the field
  // names are resolved before the search touches the pending edit.
  table_->FieldByName("Qty")->SetAsInteger(41);
  EXPECT_THROW(table_->Locate("Nope", Variant(1), {}), EDatabaseError);
  EXPECT_EQ(table_->State(), dsEdit);
  EXPECT_EQ(CurrentId(*table_), 2);
  EXPECT_EQ(table_->FieldByName("Qty")->AsInteger(), 41);
}

TEST_F(LocateOnTable, LookupAnswersTheValuesOfTheMatchOrNullAndNeverMoves) {
  table_->Open();
  table_->Next();
  table_->Next();
  EXPECT_EQ(table_->Lookup("Name", Variant("Guppy"), "Qty").AsInteger(), 0);
  // Several result fields come back as an array in the order they were named, here Name and then
  // Id of row 7.
  const Variant both = table_->Lookup("Category;Qty", Values({Variant("Pond"), Variant(20)}), "Name;Id");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both[0].AsString(), "Smolt");
  EXPECT_EQ(both[1].AsInteger(), 7);
  EXPECT_TRUE(table_->Lookup("Name", Variant("Nobody"), "Qty").IsNull());
  EXPECT_EQ(CurrentId(*table_), 3);
  // Stepping on from row 3 to row 4 shows that the underlying cursor did not move either, not just
  // the record on display.
  table_->Next();
  EXPECT_EQ(CurrentId(*table_), 4);
}

// Every read of the search failing in turn: the error is raised, and after
// it every row is visible again (no temporary filter, no filter left on).
TEST_F(LocateOnTable, AReadFailureDuringAScanLeavesEveryRowVisible) {
  table_->Open();
  // [Tank Size] has no index, so this scans, and 200 is first met in row 7. The ASSERT_TRUE leaves
  // only the lambda, not the test.
  const int raised = EachReadFailing([&] { table_->First(); },
                                     [&] { ASSERT_TRUE(table_->Locate("Tank Size", Variant(200), {})); },
                                     [&] {
                                       EXPECT_EQ(table_->RecordCount(), 8);
                                       EXPECT_EQ(Ids(*table_).size(), Rows().size());
                                     });
  // With no failed run the check lambda would never execute and the test would pass without
  // proving anything.
  EXPECT_GT(raised, 0);
}

TEST_F(LocateOnTable, AReadFailureDuringFindNextLeavesTheFilterOff) {
  table_->Open();
  // The text is set but filtering stays off; FindNext applies it only for its own search. Left on
  // after an error, it would show row 7 alone instead of all eight.
  table_->SetFilterText("[Tank Size] = 200");
  const int raised = EachReadFailing([&] { table_->First(); }, [&] { ASSERT_TRUE(table_->FindNext()); },
                                     [&] {
                                       EXPECT_EQ(table_->RecordCount(), 8);
                                       EXPECT_EQ(Ids(*table_).size(), Rows().size());
                                     });
  EXPECT_GT(raised, 0);
}

}  // namespace
