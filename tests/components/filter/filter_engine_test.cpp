// Filter texts compiled and handed to a cursor on a table on disk: the rows
// that pass are the rows the same condition, written by hand, selects.
#include <functional>
#include <optional>

#include "classlib/dataset/index_def.h"
#include "components/filter/locate_filter.h"
#include "components/maintenance/maintenance_calls.h"
#include "engine/file_session.h"
#include "engine/format/scaled_decimal.h"
#include "filter_test_support.h"
#include "support/temp_dir.h"

namespace {

using namespace filter_test;

// Checks compiled filters by their effect on a real table. SetUp writes six rows to a new table
// file, each test case compiles a text or builds a locate condition, and PassingBlob runs it on
// the open cursor and collects the ids that remain. Those are compared with ids chosen by a C++
// predicate over the same rows or listed by hand. An absent optional stands for a NULL field, and
// the engine must be initialized before the table is used and shut down after it is closed.
struct Row {
  int32_t id;
  std::optional<std::string> name;
  std::optional<int32_t> qty;
  std::optional<bool> done;
  std::optional<int16_t> small;
  std::optional<double> price;
  std::optional<int32_t> day;  // day number
};

// Day number of the date, the unit in which date fields and date constants are stored;
// '01/02/2000' compiles to this value plus 1.
constexpr int32_t kJan1 = 730120;  // 2000-01-01

// The rows differ in the points the conditions test: names that begin with "Sm" or "sm", a row
// with NULL in four fields, a zero quantity, a negative small integer and days on both sides of
// kJan1.
const Row kRows[] = {
    {1, "Small fry", 3, true, 10, 1.5, kJan1 + 1},
    {2, "smelt", 7, false, std::nullopt, 12.5, std::nullopt},
    {3, std::nullopt, std::nullopt, std::nullopt, 5, std::nullopt, kJan1 - 1},
    {4, "Tank", 5, true, -3, 0.0, kJan1 + 2},
    {5, "O'Brien", 10, false, 20, 99.99, kJan1},
    {6, "Sm", 0, std::nullopt, std::nullopt, 12.5, kJan1 + 1},
};

class FilterOnTable : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    TIndexDefs indexes(nullptr);
    indexes.Add("", "Id", {ixPrimary, ixUnique});
    auto maker = NewMaintenanceCursor(nullptr, {dir_.Path("fish.dat")});
    // The files must exist before table_ can open them, and they use the same field definitions
    // the filters are compiled against, so field numbers in a blob fit the table.
    CreateTableFiles(*maker, fields_.Defs(), indexes);
    table_.SetFileName(dir_.Path("fish.dat"));
    table_.Open();
    for (const Row& row : kRows) Insert(row);
  }
  void TearDown() override {
    // The table member outlives TearDown, so it is closed here while the engine is still running.
    table_.Close();
    ShutdownEngine();
  }

  // Stores a field by its number, counted from 1 in the order of the definitions. The value must
  // already be in the engine's byte form; a null pointer is handed on as it is.
  void Put(std::vector<uint8_t>& buffer, uint16_t field, const std::vector<uint8_t>* value) {
    table_.SetFieldValue(true, field, buffer.data(), value ? value->data() : nullptr, false);
  }
  void Insert(const Row& row) {
    std::vector<uint8_t> buffer(static_cast<size_t>(table_.LogicalRecordSize()));
    // Fields that are absent in the row are not written afterwards, so they keep the state this
    // call gives them, which the cases expect to read as NULL.
    table_.InitRecord(buffer.data());
    std::vector<uint8_t> v = I32(row.id);
    Put(buffer, 1, &v);
    if (row.name) {
      // The name is copied into a zeroed 256-byte buffer, so zeros follow its last character and
      // end the text.
      v.assign(256, 0);
      std::copy(row.name->begin(), row.name->end(), v.begin());
      Put(buffer, 2, &v);
    }
    // The comma joins both steps into one statement, so the condition covers the conversion and
    // the store.
    if (row.qty) v = I32(*row.qty), Put(buffer, 3, &v);
    // True is stored as 1, although a bare Done compiles to a comparison with 65535. The Done
    // cases therefore also require the engine to treat the two as the same truth value.
    if (row.done) v = U16(*row.done ? 1 : 0), Put(buffer, 4, &v);
    // The cast keeps the bit pattern, so -3 is stored as 0xFFFD.
    if (row.small) v = U16(static_cast<uint16_t>(*row.small)), Put(buffer, 5, &v);
    // Encoded with 2 decimals, as the Price field is defined.
    if (row.price) v = U64(static_cast<uint64_t>(EncodeFloatDecimal(2, *row.price))), Put(buffer, 6, &v);
    if (row.day) v = I32(*row.day), Put(buffer, 7, &v);
    table_.InsertRecord(buffer.data());
  }

  // The ids the cursor shows under the compiled filter, in order.
  std::vector<int32_t> Passing(const std::string& text, TFilterOptions options) {
    return PassingBlob(Compile(fields_, text, options));
  }
  // Adds the filter, switches it on, reads the table from the start and drops the filter again.
  // The expectations do not stop the run, so a refused blob is reported and the rows are still
  // read.
  std::vector<int32_t> PassingBlob(const std::vector<uint8_t>& blob) {
    TFilterHandle handle;
    EXPECT_EQ(table_.AddFilter(nullptr, blob.data(), blob.size(), nullptr, nullptr, false, handle), 0);
    EXPECT_EQ(table_.ActivateFilter(handle), 0);
    std::vector<int32_t> ids;
    std::vector<uint8_t> buffer(static_cast<size_t>(table_.LogicalRecordSize()));
    table_.First();
    // First leaves the cursor before the first row, so the first call here already delivers a row.
    // The loop ends at the first nonzero result.
    while (table_.GetNextRecord(buffer.data()) == 0) {
      uint8_t id[4] = {};
      bool isNull = true;
      table_.GetFieldValue(true, 1, buffer.data(), id, isNull);
      ids.push_back(le::GetI32(id));
    }
    // The cases of a test share one open table, so a filter left behind would also restrict the
    // next case.
    EXPECT_EQ(table_.DropFilter(handle), 0);
    return ids;
  }

  // Declared before the table and so destroyed after it.
  testing_support::TempDir dir_;
  Fields fields_;
  TDataFile table_;
};

// Two-valued logic: a NULL against a value is false for = and the order
// comparisons and true for <>.
template <typename T>
bool Less(const std::optional<T>& v, T x) { return v && *v < x; }
template <typename T>
bool Greater(const std::optional<T>& v, T x) { return v && *v > x; }
// A value shorter than the prefix compares unequal, and one equal to it passes: "Sm" starts with
// "Sm".
bool StartsWith(const std::optional<std::string>& v, const std::string& prefix) {
  return v && v->compare(0, prefix.size(), prefix) == 0;
}
bool IsTrue(const std::optional<bool>& v) { return v && *v; }

TEST_F(FilterOnTable, EachConditionShowsTheRowsItSelectsByHand) {
  // Each predicate restates its text in C++, including what NULL does. "Qty <> 5" keeps row 3,
  // whose Qty is NULL, while "not Done" keeps rows 3 and 6 because a NULL Done counts as not true.
  // "Small < Qty" compares two fields and leaves only row 4, with -3 < 5.
  const struct {
    const char* text;
    TFilterOptions options;
    std::function<bool(const Row&)> select;
  } cases[] = {
      {"Qty > 5", {}, [](const Row& r) { return Greater(r.qty, 5); }},
      {"5 < Qty", {}, [](const Row& r) { return Greater(r.qty, 5); }},
      {"Qty <> 5", {}, [](const Row& r) { return !r.qty || *r.qty != 5; }},
      {"Qty <= 3", {}, [](const Row& r) { return r.qty && *r.qty <= 3; }},
      {"Qty = NULL", {}, [](const Row& r) { return !r.qty; }},
      {"Qty <> NULL", {}, [](const Row& r) { return r.qty.has_value(); }},
      {"Qty >= 3 and Done", {}, [](const Row& r) { return r.qty && *r.qty >= 3 && IsTrue(r.done); }},
      {"Done or Qty < 1", {}, [](const Row& r) { return IsTrue(r.done) || Less(r.qty, 1); }},
      {"not Done", {}, [](const Row& r) { return !IsTrue(r.done); }},
      {"Done = False", {}, [](const Row& r) { return r.done && !*r.done; }},
      {"Name = 'Sm*'", {}, [](const Row& r) { return StartsWith(r.name, "Sm"); }},
      {"Name = 'sm*'", {foCaseInsensitive},
       [](const Row& r) { return StartsWith(r.name, "Sm") || StartsWith(r.name, "sm"); }},
      {"Name = 'Sm*'", {foNoPartialCompare}, [](const Row&) { return false; }},
      {"Name = 'SMELT'", {foCaseInsensitive}, [](const Row& r) { return r.name == "smelt"; }},
      {"Name = 'O''Brien'", {}, [](const Row& r) { return r.name == "O'Brien"; }},
      {"Name <> 'Tank'", {}, [](const Row& r) { return r.name != "Tank"; }},
      {"[Journal Date] >= '01/02/2000'", {}, [](const Row& r) { return r.day && *r.day >= kJan1 + 1; }},
      {"Price = '12.5'", {}, [](const Row& r) { return r.price == 12.5; }},
      {"Small < 0 or (Small > 15)", {}, [](const Row& r) { return Less<int16_t>(r.small, 0) || Greater<int16_t>(r.small, 15); }},
      {"Small < Qty", {}, [](const Row& r) { return r.small && r.qty && *r.small < *r.qty; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int32_t> expected;
    for (const Row& row : kRows)
      if (c.select(row)) expected.push_back(row.id);
    EXPECT_EQ(Passing(c.text, c.options), expected);
  }
}

TEST_F(FilterOnTable, LocateConditionsMatchEveryFieldWithTheLastAsAPrefixWhenPartial) {
  TFieldDefsFilterFields fields(fields_.Defs());
  // One field takes a plain value, several take a list in the order of the names. All must match:
  // 7 with "SMELT" finds row 2 when case is ignored, but 3 with "smelt" finds nothing, since the
  // row with quantity 3 is named "Small fry". A NULL value looks for rows where the field is NULL.
  const struct {
    std::vector<std::string> names;
    Variant values;
    bool caseInsensitive, partial;
    std::vector<int32_t> ids;
  } cases[] = {
      {{"Name"}, Variant("Sm"), false, false, {6}},
      {{"Name"}, Variant("Sm"), false, true, {1, 6}},
      {{"Name"}, Variant("sm"), true, true, {1, 2, 6}},
      {{"Name"}, Variant("sm"), false, true, {2}},
      {{"Qty", "Name"}, Variant(std::vector<Variant>{Variant(7), Variant("SMELT")}), true, false, {2}},
      {{"Qty", "Name"}, Variant(std::vector<Variant>{Variant(3), Variant("smelt")}), true, false, {}},
      {{"Qty"}, Variant::Null(), false, false, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.names.back() << " case " << c.caseInsensitive << " partial " << c.partial);
    EXPECT_EQ(PassingBlob(LocateFilterBlob(fields, c.names, c.values, c.caseInsensitive, c.partial)), c.ids);
  }
}

}  // namespace
