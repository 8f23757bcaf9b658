/*
 * Checks the life of a statement object outside the grammar itself: its starting values, binding
 * of parameters, what survives a failed or repeated parse, and progress reports. Most tests parse
 * a text, which collects one entry in Params per '?', then bind packed values with SetParams and
 * read the condition tree back as text through Shape. SqlMessage turns a raised error into its
 * message, so the state left behind can be checked afterwards.
 */
#include "sql/data_query.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "sql_test_support.h"

namespace {

using sqltest::Parse;
using sqltest::Shape;
using sqltest::SqlMessage;
using sqltest::SqlTest;

// Integer parameter values packed as the query component packs them; a
// missing value is NULL with junk bytes behind its presence byte.
ParamRecord Integers(const std::vector<std::optional<int32_t>>& values) {
  ParamRecord p;
  p.Count = static_cast<uint16_t>(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    FieldDescriptor d;
    d.fieldNumber = static_cast<uint16_t>(i + 1);
    d.type = fcInteger;
    d.storageSize = 4;
    // The offset is taken before the presence byte is added, so it points at that byte and the
    // value starts one further on. Each value takes five bytes, which gives offsets 0, 5, 10 and
    // so on.
    d.offset = static_cast<uint16_t>(p.Record.size());
    p.Descriptors.push_back(d);
    p.Record.push_back(values[i] ? 1 : 0);
    // The junk makes a reader that overlooks the presence byte show a number instead of NULL.
    const uint32_t v = values[i] ? static_cast<uint32_t>(*values[i]) : 0xABABABABu;
    // Lowest byte first: 258 is stored as 2, 1, 0, 0.
    for (int b = 0; b < 4; ++b) p.Record.push_back(static_cast<uint8_t>(v >> (8 * b)));
  }
  return p;
}

class DataQueryTest : public SqlTest {};

TEST_F(DataQueryTest, NewStatement) {
  TDataQuery query(this);
  EXPECT_EQ(query.Owner, this);
  EXPECT_EQ(query.Executed, 0);
  ASSERT_NE(query.Result, nullptr);
  EXPECT_EQ(query.LockRetryCount, 15);
  EXPECT_EQ(query.LockWaitTime, 100);
  EXPECT_TRUE(query.Sources.empty() && query.Columns.empty() && query.Params.empty());
  EXPECT_EQ(query.Where, nullptr);
}

TEST_F(DataQueryTest, AnExecutedStatementIsNotPreparedAgain) {
  TDataQuery query;
  query.SetDirectory("data");
  // Set by hand, without running anything: the flag alone must make the statement refuse a new
  // directory and a new text.
  query.Executed = 1;
  query.SetDirectory("other");
  EXPECT_EQ(query.Directory, "data");
  EXPECT_EQ(query.Prepare("SELECT * FROM t"), 11047);
  EXPECT_TRUE(query.Sources.empty());
  // Still zero, so Prepare turned back before it took in the text.
  EXPECT_EQ(query.TextLength, 0u);
}

TEST_F(DataQueryTest, ParametersBindInTextOrder) {
  TDataQuery query;
  Parse(query, "SELECT * FROM t WHERE a = ? AND b IN (?, ?) OR SUBSTRING(c FROM 1) LIKE ?");
  EXPECT_EQ(query.HasParameters, 1);
  // One entry per marker, however deep it sits: the comparison, two in the IN list and the LIKE
  // pattern.
  ASSERT_EQ(query.Params.size(), 4u);
  EXPECT_EQ(query.SetParams(Integers({1, 2, std::nullopt, 4})), 0);
  EXPECT_EQ(Shape(query.Where.get()), "(OR (AND (= a 1) (IN b 2 NULL)) (LIKE (SUBSTRING c 1) 4))");
  EXPECT_EQ(query.Params[2]->IsNull, 1);
  EXPECT_EQ(query.Params[2]->DataType, fcInteger);
  EXPECT_EQ(query.Params[3]->Size, 4);

  // Binding again replaces the values; no values change nothing.
  EXPECT_EQ(query.SetParams(Integers({7})), 0);
  EXPECT_EQ(query.SetParams(ParamRecord{}), 0);
  EXPECT_EQ(Shape(query.Where.get()), "(OR (AND (= a 7) (IN b 2 NULL)) (LIKE (SUBSTRING c 1) 4))");
}

TEST_F(DataQueryTest, ParameterErrors) {
  TDataQuery query;
  Parse(query, "SELECT * FROM t WHERE a = ?");
  // More values than markers: the first stays bound.
  EXPECT_EQ(SqlMessage([&] { (void)query.SetParams(Integers({5, 6})); }), "Internal parameter error");
  EXPECT_EQ(Shape(query.Where.get()), "(= a 5)");

  // A value the record does not hold, and a count beyond the descriptors.
  ParamRecord cut = Integers({9});
  // Three of the five bytes are left, so the descriptor is intact but its value runs past the end
  // of the record.
  cut.Record.resize(3);
  EXPECT_EQ(SqlMessage([&] { (void)query.SetParams(cut); }), "Internal parameter error");
  ParamRecord counted = Integers({9});
  // The count promises two values while no descriptor describes even one.
  counted.Count = 2;
  counted.Descriptors.clear();
  EXPECT_EQ(SqlMessage([&] { (void)query.SetParams(counted); }), "Internal parameter error");
  // Neither of the two bad records got as far as replacing the 5.
  EXPECT_EQ(Shape(query.Where.get()), "(= a 5)");
}

// A failed parse leaves no marker behind that points into a freed tree.
TEST_F(DataQueryTest, FailedParseKeepsOnlyLiveMarkers) {
  TDataQuery query;
  // The text breaks off inside the parentheses, before the condition reaches Where. Its nodes go
  // with the error, so both markers have to leave Params as well.
  EXPECT_EQ(SqlMessage([&] { Parse(query, "SELECT * FROM t WHERE a = ? AND (b = ? OR"); }),
            "Unknown or unexpected symbol '' found in WHERE or JOIN clause");
  EXPECT_TRUE(query.Params.empty());

  // Markers of a condition already stored in WHERE stay, and bind.
  EXPECT_EQ(SqlMessage([&] { Parse(query, "SELECT * FROM t JOIN u ON t.a = ? WHERE ? +"); }),
            "Unknown or unexpected symbol '' found in WHERE or JOIN clause");
  ASSERT_EQ(query.Params.size(), 1u);
  EXPECT_EQ(query.SetParams(Integers({3})), 0);
  EXPECT_EQ(Shape(query.Where.get()), "(= t.a 3)");
}

TEST_F(DataQueryTest, ANewTextStartsFromAnEmptyModel) {
  TDataQuery query;
  // Set by the caller and not by the text, so it has to outlast both parses while the model of the
  // first is thrown away.
  query.RequestLive = 1;
  Parse(query, "SELECT DISTINCT a, b FROM t, u WHERE a = ? GROUP BY a ORDER BY b WITH LOCKS");
  Parse(query, "SELECT c FROM v");
  EXPECT_EQ(query.Columns.size(), 1u);
  EXPECT_EQ(query.Sources.size(), 1u);
  EXPECT_EQ(query.Sources[0]->TableNumber, 1);
  EXPECT_TRUE(query.Params.empty() && query.GroupBy.empty() && query.OrderBy.empty());
  EXPECT_EQ(query.Where, nullptr);
  EXPECT_EQ(query.Distinct + query.MultiTable + query.HasWhere + query.HasParameters +
                query.Aggregating + query.HasOrderBy + query.WithLocks,
            0);
  EXPECT_EQ(query.RequestLive, 1);
  // The text has 15 characters; TextLength is one more than that.
  EXPECT_EQ(query.TextLength, 16u);
}

TEST_F(DataQueryTest, ProgressReachesTheEventWithTheStatement) {
  TDataQuery query;
  bool abort = false;
  // Called before a handler is assigned, so it must return without trying to call one.
  query.DoProgress(1, 50, abort);  // unassigned: nothing
  void* sender = nullptr;
  query.OnQueryProgress = [&](void* s, int32_t record, uint16_t percent, bool& stop) {
    sender = s;
    // Stops for exactly these two values, so a true abort shows that both numbers arrived and that
    // the answer travels back by reference.
    stop = record == 3 && percent == 75;
  };
  query.DoProgress(3, 75, abort);
  EXPECT_EQ(sender, &query);
  EXPECT_TRUE(abort);
}

}  // namespace
