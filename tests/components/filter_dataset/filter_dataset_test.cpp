// Filters of a table component: the filter text and OnFilterRecord applied
// inside the engine cursor, switched with Filtered, and find first, next,
// prior and last searching under them.
#include <gtest/gtest.h>

#include <functional>

#include "classlib/application.h"
#include "classlib/dataset/string_field.h"
#include "classlib/dataset/integer_field.h"
#include "fish_table.h"
#include "platform/exceptions.h"

namespace {

using namespace fish;

// Drives a table component through its filter properties and compares the ids it shows with rows
// chosen in C++ or listed by hand. The tests cover the filter text, the OnFilterRecord handler and
// both together, set before or after opening and exchanged while the table is open. Others search
// with the find methods while Filtered is off, or make a step fail and check that the table keeps
// a consistent state. Several tests first move away from the first row, so that a move, or the
// lack of one, can be seen.
bool IsTrue(const std::optional<bool>& v) { return v && *v; }
// NULL has no prefix, and a value shorter than the prefix does not match.
bool StartsWith(const std::optional<std::string>& v, const std::string& p) {
  return v && v->compare(0, p.size(), p) == 0;
}
std::string Upper(std::string s) {
  // Changes only the ASCII letters a to z, whose capitals lie 32 below them.
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

// The rows the condition selects, by hand, in Id order.
std::vector<int> Selected(const std::function<bool(const Row&)>& select) {
  // Walks the rows in their given order, so the result can be compared directly with what the
  // table shows.
  std::vector<int> ids;
  for (const Row& r : Rows())
    if (select(r)) ids.push_back(r.id);
  return ids;
}

// Reports the application's exceptions into a list for the life of the scope.
class CaughtExceptions {
 public:
  CaughtExceptions() {
    // The handler keeps a pointer to this object, so the destructor has to remove it. It sets the
    // handler to null and does not bring back an earlier one, so these scopes must not be nested.
    Application().OnException = [this](TObject*, const std::exception& e) { messages.push_back(e.what()); };
  }
  ~CaughtExceptions() { Application().OnException = nullptr; }
  std::vector<std::string> messages;
};

using FilteredTable = FishTableTest;

TEST_F(FilteredTable, ShowsExactlyTheRowsTheConditionSelects) {
  const int jan10 = Day(2024, 1, 10);
  // An absent optional is unequal to any value, so r.qty == 5 and r.qty != 5 already treat NULL as
  // the engine does. The order comparisons need the extra test for a value, since an absent
  // optional sorts below every number and would pass "< 5".
  const struct {
    const char* text;
    TFilterOptions options;
    std::function<bool(const Row&)> select;
  } cases[] = {
      // Two-valued logic: NULL against a value is false, except for <>.
      {"Qty = 5", {}, [](const Row& r) { return r.qty == 5; }},
      {"Qty <> 5", {}, [](const Row& r) { return r.qty != 5; }},
      {"Qty > 5", {}, [](const Row& r) { return r.qty && *r.qty > 5; }},
      {"Qty >= 7", {}, [](const Row& r) { return r.qty && *r.qty >= 7; }},
      {"Qty < 5", {}, [](const Row& r) { return r.qty && *r.qty < 5; }},
      {"Qty <= 5", {}, [](const Row& r) { return r.qty && *r.qty <= 5; }},
      {"Qty > 5 and Done", {}, [](const Row& r) { return r.qty && *r.qty > 5 && IsTrue(r.done); }},
      {"Done or Qty = 0", {}, [](const Row& r) { return IsTrue(r.done) || r.qty == 0; }},
      {"not Done", {}, [](const Row& r) { return !IsTrue(r.done); }},
      {"Done", {}, [](const Row& r) { return IsTrue(r.done); }},
      {"Qty = NULL", {}, [](const Row& r) { return !r.qty; }},
      {"Name <> NULL", {}, [](const Row& r) { return r.name.has_value(); }},
      {"[Tank Size] >= 60", {}, [](const Row& r) { return r.tankSize && *r.tankSize >= 60; }},
      {"Name = 'Sm*'", {}, [](const Row& r) { return StartsWith(r.name, "Sm"); }},
      {"Name = 'ANGEL'", {}, [](const Row& r) { return r.name == "ANGEL"; }},
      {"Name = 'ANGEL'", {foCaseInsensitive}, [](const Row& r) { return r.name && Upper(*r.name) == "ANGEL"; }},
      {"Day = '1/10/2024'", {}, [jan10](const Row& r) { return r.day == jan10; }},
      {"(Category = 'Tank' or Category = 'Pond') and not (Qty < 10)", {},
       [](const Row& r) {
         return (r.category == "Tank" || r.category == "Pond") && !(r.qty && *r.qty < 10);
       }},
  };
  // The table stays open and filtered through the whole loop, so each case also replaces an active
  // filter.
  table_->Open();
  table_->SetFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Set in every round, also when empty, so that foCaseInsensitive does not carry over into the
    // next case.
    table_->SetFilterOptions(c.options);
    table_->SetFilterText(c.text);
    EXPECT_EQ(Ids(*table_), Selected(c.select));
  }
}

TEST_F(FilteredTable, FiltersSetBeforeOpenApplyFromTheFirstRow) {
  table_->SetFilterText("Category = 'Pond'");
  table_->SetFiltered(true);
  table_->Open();
  // Read before anything moves the cursor: opening must already skip rows 1 and 2.
  EXPECT_EQ(CurrentId(*table_), 3);
  EXPECT_EQ(Ids(*table_), (std::vector<int>{3, 7}));
  // Switching off leaves the text set but no longer applied, so the full table is visible.
  table_->SetFiltered(false);
  EXPECT_EQ(Ids(*table_).size(), Rows().size());
}

TEST_F(FilteredTable, AFaultyTextSetBeforeOpenFailsTheOpenCleanly) {
  table_->SetFilterText("Nope = 1");
  // Setting the text on a closed table raises nothing; the error appears when the table opens,
  // even with Filtered still off.
  EXPECT_THROW(table_->Open(), EDatabaseError);
  EXPECT_FALSE(table_->Active());
  // A failed open must give back the cursor and the database link, or the second open below would
  // start from a half-open table.
  EXPECT_EQ(table_->Handle(), nullptr);
  EXPECT_EQ(table_->Database(), nullptr);
  table_->SetFilterText("Qty = 5");
  table_->SetFiltered(true);
  table_->Open();
  EXPECT_EQ(Ids(*table_), (std::vector<int>{1, 6}));
}

TEST_F(FilteredTable, ChangingTheTextMovesToTheFirstRowItShows) {
  table_->Open();
  table_->SetFiltered(true);
  table_->SetFilterText("Qty > 0");
  // Moves off the first row, so the checks after the change show a real move to row 1.
  table_->Last();
  table_->SetFilterText("Category = 'Tank'");
  EXPECT_EQ(CurrentId(*table_), 1);
  EXPECT_TRUE(table_->Bof());
}

TEST_F(FilteredTable, AFaultyTextRaisesAndKeepsTheOldFilter) {
  table_->Open();
  table_->SetFiltered(true);
  table_->SetFilterText("Category = 'Pond'");
  // Row 7 is the last match, and the cursor has to stay there through each refused text.
  table_->Last();
  // A missing operand, an unknown field, a bad date and an open parenthesis, so refusals from
  // parsing and from converting constants are both covered.
  for (const char* text : {"Qty = ", "Nope = 1", "Day = 'not a date'", "(Qty = 1"}) {
    SCOPED_TRACE(text);
    EXPECT_ANY_THROW(table_->SetFilterText(text));
    EXPECT_EQ(table_->Filter(), "Category = 'Pond'");
    EXPECT_EQ(CurrentId(*table_), 7);
    EXPECT_EQ(Ids(*table_), (std::vector<int>{3, 7}));
    // Goes back to row 7 after the ids were read, as the next round expects.
    table_->Last();
  }
}

TEST_F(FilteredTable, FindNextWithoutFilteredFindsTheNextMatchAndLeavesTheFilterOff) {
  table_->Open();
  table_->SetFilterText("Done");
  // Filtered was never set, so the search has to apply the filter only for the move itself. Done
  // is true in rows 1, 4 and 7, which the calls below visit in both directions.
  ASSERT_TRUE(table_->FindFirst());
  EXPECT_EQ(CurrentId(*table_), 1);
  ASSERT_TRUE(table_->FindNext());
  EXPECT_EQ(CurrentId(*table_), 4);
  EXPECT_EQ(table_->RecordCount(), 8);  // the filter is off again
  ASSERT_TRUE(table_->FindLast());
  EXPECT_EQ(CurrentId(*table_), 7);
  ASSERT_TRUE(table_->FindPrior());
  EXPECT_EQ(CurrentId(*table_), 4);
  EXPECT_TRUE(table_->FindNext());
  // No match follows row 7: the call returns false, Found turns false and the cursor stays where
  // it was.
  EXPECT_FALSE(table_->FindNext());
  EXPECT_FALSE(table_->Found());
  EXPECT_EQ(CurrentId(*table_), 7);
  EXPECT_EQ(Ids(*table_).size(), Rows().size());
}

// Every read of the switch failing in turn: the rows shown agree with
// Filtered; a failed activation leaves it off with every row visible.
TEST_F(FilteredTable, AFailedActivationLeavesNoFilterOn) {
  table_->SetFilterText("Qty > 6");
  // Together with the text this leaves rows 4 and 7, the rows that are done and have more than 6.
  table_->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("Done")->AsBoolean(); });
  table_->Open();
  int leftOff = 0;
  // The first callback switches the filter off, the second makes the switch under test, and the
  // third checks the state that is left.
  EachReadFailing([&] { table_->SetFiltered(false); }, [&] { table_->SetFiltered(true); },
                  [&] {
                    // A failure after the switch (moving to the first row) keeps it on.
                    if (!table_->Filtered()) ++leftOff;
                    // Filtered itself decides what is expected, so a switch that reports one state
                    // and shows the other fails here.
                    const std::vector<int> shown = table_->Filtered() ? std::vector<int>({4, 7})
                                                                      : Selected([](const Row&) { return true; });
                    EXPECT_EQ(Ids(*table_), shown);
                  });
  // Makes sure that at least one failure struck before the switch took effect; otherwise the test
  // would have checked only successful activations.
  EXPECT_GT(leftOff, 0);
}

TEST_F(FilteredTable, OnFilterRecordDecidesWhichRowsShow) {
  // A NULL quantity reads as 0 through AsInteger, so such a row fails the condition, as it does in
  // the predicate below.
  table_->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("Qty")->AsInteger() >= 7; });
  table_->SetFiltered(true);
  table_->Open();
  EXPECT_EQ(Ids(*table_), Selected([](const Row& r) { return r.qty && *r.qty >= 7; }));
  // With a text as well, a row must pass both.
  table_->SetFilterText("Category = 'Pond'");
  EXPECT_EQ(Ids(*table_), (std::vector<int>{3, 7}));
  table_->SetOnFilterRecord(nullptr);
  // The text alone selects the same two rows, so removing the handler must not change the list.
  EXPECT_EQ(Ids(*table_), (std::vector<int>{3, 7}));
}

TEST_F(FilteredTable, AnotherOnFilterRecordTakesOverAtOnce) {
  table_->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("Id")->AsInteger() <= 2; });
  table_->SetFiltered(true);
  table_->Open();
  EXPECT_EQ(Ids(*table_), (std::vector<int>{1, 2}));
  // Set while the table is open and filtered, with no reopening or switching in between. The two
  // handlers accept disjoint rows, so a leftover of the first would show.
  table_->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("Id")->AsInteger() >= 7; });
  EXPECT_EQ(Ids(*table_), (std::vector<int>{7, 8}));
}

TEST_F(FilteredTable, AnOnFilterRecordThatRaisesShowsTheErrorAndKeepsTheRow) {
  CaughtExceptions caught;
  table_->SetOnFilterRecord([](TDataSet* d, bool& accept) {
    // Raised before accept is assigned, so row 3 appears only because a row whose handler fails is
    // kept. Rows 4 and 5 show that filtering goes on normally after the error.
    if (d->FieldByName("Id")->AsInteger() == 3) throw Exception("bad fish");
    accept = d->FieldByName("Id")->AsInteger() <= 4;
  });
  table_->SetFiltered(true);
  table_->Open();
  EXPECT_EQ(Ids(*table_), (std::vector<int>{1, 2, 3, 4}));
  // Stops the test on an empty list, where front would be undefined. Only the first message is
  // compared, since a row may be filtered more than once.
  ASSERT_FALSE(caught.messages.empty());
  EXPECT_EQ(caught.messages.front(), "bad fish");
  // The error must not leave the dataset in the state it uses while filtering.
  EXPECT_EQ(table_->State(), dsBrowse);
}

TEST_F(FilteredTable, OnFilterRecordMayWriteACalculatedField) {
  // Persistent fields with a calculated one behind the record image.
  auto* id = new TAutoIncField(table_);
  // Fields created before the open are used in place of automatically made ones, so every field
  // the handler asks for has to be created here.
  id->SetFieldName("Id");
  id->SetDataSet(table_);
  auto* name = new TStringField(table_);
  name->SetFieldName("Name");
  name->SetSize(20);
  name->SetDataSet(table_);
  auto* label = new TStringField(table_);
  label->SetFieldName("Label");
  label->SetSize(200);
  // Calculated, so its value has no place in the stored record and needs room of its own in the
  // buffer.
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(table_);
  std::vector<std::string> labels;
  table_->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
    // Fills the field to its full declared size, so a buffer with too little room behind the
    // record would be overrun.
    d->FieldByName("Label")->SetAsString(std::string(200, 'x'));
    // Reads a stored field after the write, and the list later proves that the handler ran at all.
    labels.push_back(d->FieldByName("Name")->AsString());
    accept = true;
  });
  table_->SetFiltered(true);
  table_->Open();
  EXPECT_EQ(Ids(*table_).size(), Rows().size());
  EXPECT_FALSE(labels.empty());
}

}  // namespace
