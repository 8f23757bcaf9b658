/*
 * Builds small expression trees by hand, passes them to CheckExpression and looks at what comes
 * back: an error with its exact message, or the same tree with types filled in and some nodes
 * rewritten. The check works in place, so a test keeps its tree and reads the nodes after the
 * call. Columns are found through ResolveTestColumn, which the helper Check hands over. A final
 * test calls StringToDateValue directly, the conversion of date and time texts, and pins both the
 * format settings and the clock because its results depend on them.
 */
#include "engine/expr/expression_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/engine_error_code.h"
#include "engine/varnel_engine_error.h"
#include "expression_test_support.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace {

using namespace exprtest;

// Context phrases that CheckExpression puts at the end of its messages. The expected texts below
// repeat them literally, so changing a phrase here means changing those texts as well.
const std::string kWhere = "WHERE or JOIN clause";
const std::string kColumns = "source columns";

// Changes n in place: constants may turn into columns, columns get their type, and new nodes may
// take the place of old ones. Take pointers to child nodes after the call, not before it. The null
// argument is the context for ResolveTestColumn, which needs none.
void Check(ExpressionNode& n, const std::string& context = kWhere) {
  CheckExpression(ec::Sql, context, n, nullptr, ResolveTestColumn);
}

class ExpressionCheck : public testing::Test {
 protected:
  EngineRunning engine_;
  // Date and time texts are read by these settings. As it is declared after engine_, the guard is
  // destroyed before the engine stops.
  FormatSettingsGuard settings_;
};

// A tree that must be refused and the complete message expected for it. The tree is given as a
// function, so the table can stay const while the loop gets a fresh tree that the check may alter.
struct MessageCase {
  std::function<ExpressionPtr()> tree;
  std::string context;
  std::string message;
};

// Type mismatches of binary operators put the context straight after the operands, while
// predicates and functions write "in" before it; the expected texts keep that difference. NULL is
// refused to the left of = and to the right of >, whereas name = NULL is accepted in
// ResultTypesSizesAndScales. The limit of 250 is met from both ends: FROM 251 and FOR 0 are just
// outside, and 200 + 51 = 251 characters are one too many for a concatenation.
TEST_F(ExpressionCheck, RefusalsCarryTheirMessages) {
  // Col sets just the name, so the correlation name is added by hand. With it, the message has to
  // name both the column and the table.
  auto corr = [] {
    auto c = Col("nope");
    c->CorrelationName = "t";
    return c;
  };
  const MessageCase cases[] = {
      {[] { return Un(opNot, Col("i"), "NOT"); }, kWhere,
       "Boolean expression expected after NOT operator, instead found 'i' WHERE or JOIN clause"},
      {[] { return Bin(opEqual, Col("name"), Int(5)); }, kWhere,
       "Type mismatch between column 'name' and constant '5' WHERE or JOIN clause"},
      {[] { return Bin(opEqual, Null(), Col("i")); }, kWhere,
       "Type mismatch between constant 'NULL' and column 'i' WHERE or JOIN clause"},
      {[] { return Bin(opGreater, Col("i"), Null()); }, kWhere,
       "Type mismatch between column 'i' and constant 'NULL' WHERE or JOIN clause"},
      {[] { return Bin(opLess, Col("flag"), Bool(true)); }, kWhere,
       "Type mismatch between column 'flag' and constant 'TRUE' WHERE or JOIN clause"},
      {[] { return Bin(opEqual, Col("pic"), Col("pic")); }, kWhere,
       "Type mismatch between column 'pic' and column 'pic' WHERE or JOIN clause"},
      {[] { return Bin(opAdd, Bin(opAdd, Col("i"), Int(1), "+"), Col("name")); }, kColumns,
       "Type mismatch between expression '+' and column 'name' source columns"},
      {[] { return Bin(opEqual, Fn(opUpper, Col("name")), Int(1)); }, kWhere,
       "Type mismatch between function 'fn' and constant '1' WHERE or JOIN clause"},
      {[] { return Pred(opLike, Col("i"), Vec(Str("a%"))); }, kWhere,
       "Type mismatch between LIKE operator and expression 'i' in WHERE or JOIN clause"},
      {[] { return Pred(opNotLike, Col("name"), Vec(Col("name"))); }, kWhere,
       "Constant expression expected after NOT LIKE operator, instead found 'name' in WHERE or "
       "JOIN clause"},
      {[] { return Pred(opBetween, Col("i"), Vec(Int(1), Str("x"))); }, kWhere,
       "Type mismatch between BETWEEN operator and expression 'x' in WHERE or JOIN clause"},
      {[] { return Pred(opNotIn, Col("i"), Vec(Int(1), Col("i"))); }, kWhere,
       "Constant expression expected after NOT IN operator, instead found 'i' in WHERE or JOIN "
       "clause"},
      {[] { return Pred(opIn, Col("d"), Vec(Int(1))); }, kWhere,
       "Type mismatch between IN operator and expression '1' in WHERE or JOIN clause"},
      {[] { return Fn(opSum, Col("name")); }, kColumns,
       "SUM aggregate function must contain a numeric expression in source columns"},
      {[] { return Fn(opMax, Col("d")); }, kColumns,
       "MAX aggregate function must contain a numeric expression in source columns"},
      {[] { return Fn(opLower, Col("i")); }, kColumns,
       "Type mismatch between LOWER function and function argument in source columns"},
      {[] { return Fn(opSubstring, Col("i"), Int(1)); }, kColumns,
       "Expression argument of SUBSTRING function must be a string in source columns"},
      {[] { return Fn(opSubstring, Col("name"), Str("1")); }, kColumns,
       "FROM argument of SUBSTRING function must be an integer constant in source columns"},
      {[] { return Fn(opSubstring, Col("name"), Int(251)); }, kColumns,
       "FROM argument of SUBSTRING function must be an integer constant between 1 and 250 in "
       "source columns"},
      {[] { return Fn(opSubstring, Col("name"), Chain(Int(1), Flt(2))); }, kColumns,
       "FOR argument of SUBSTRING function must be an integer constant in source columns"},
      {[] { return Fn(opSubstring, Col("name"), Chain(Int(1), Int(0))); }, kColumns,
       "FOR argument of SUBSTRING function must be an integer constant between 1 and 250 in "
       "source columns"},
      {[] { return Fn(opTrimBoth, Col("i"), Str("x")); }, kColumns,
       "FROM argument of TRIM function must be a string in source columns"},
      {[] { return Fn(opTrimLeading, Col("name"), Str("xy")); }, kColumns,
       "Trim character argument of TRIM function must be a single character constant in source "
       "columns"},
      {[] { return Fn(opExtractYear, Col("tm")); }, kColumns,
       "FROM argument of EXTRACT function must be a date or date and time in source columns"},
      {corr, kWhere,
       "Invalid column name 'nope' or table correlation name 't' specified in WHERE or JOIN "
       "clause"},
      {[] { return Bin(opEqual, Col("d"), Str("2/31/2020")); }, kWhere,
       "Invalid date constant '2/31/2020' in WHERE or JOIN clause"},
      {[] { return Bin(opEqual, Str("noon"), Col("tm")); }, kWhere,
       "Invalid time constant 'noon' in WHERE or JOIN clause"},
      {[] { return Pred(opBetween, Col("ts"), Vec(Str("1/1/2000"), Str("x"))); }, kWhere,
       "Invalid date and time constant 'x' in WHERE or JOIN clause"},
      {[] { return Bin(opAdd, Str(std::string(200, 'a')), Str(std::string(51, 'b')), "||"); },
       kColumns, "String concatenation '||' is longer than 250 characters in source columns"},
      {[] { return Bin(opAnd, Bool(true), nullptr, "AND"); }, kWhere,
       "Operand missing in expression 'AND' in WHERE or JOIN clause"},
  };
  for (const auto& c : cases) {
    // The expected message doubles as the label of the case, so a failure shows which row it
    // belongs to.
    SCOPED_TRACE(c.message);
    ExpressionPtr tree = c.tree();
    try {
      Check(*tree, c.context);
      // Reached only if the check did not throw. ADD_FAILURE records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted";
    } catch (const EVarnelEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), ec::Sql);
      // The exception is asked for the code and the engine for the text. LastMessage has to be
      // read here, before the next case raises its own error.
      EXPECT_EQ(EngineRunning::LastMessage(), c.message);
    }
  }
}

// The second argument of Str is the quote character the text was written in. The check uses it to
// decide whether a constant may really be a column name, and if so turns the constant node itself
// into a column node.
TEST_F(ExpressionCheck, OnlyDoubleQuotedOrBracketedTextNamesAColumn) {
  auto dq = Str("i", '"');
  Check(*dq);
  EXPECT_EQ(dq->Kind, nkColumn);
  // Field number and type come from the lookup of i, which shows that the node was resolved and
  // not merely relabelled.
  EXPECT_EQ(dq->FieldNumber, 1);
  EXPECT_EQ(dq->DataType, fcInteger);

  auto br = Str("name", '[');
  Check(*br);
  EXPECT_EQ(br->Kind, nkColumn);

  auto sq = Str("i", '\'');
  Check(*sq);
  EXPECT_EQ(sq->Kind, nkConstant);
  EXPECT_EQ(sq->DataType, fcString);

  // IsParameter outweighs the quote character: the same text in the same quotes became column i
  // above, but stays a constant here.
  auto param = Str("i", '"');
  param->IsParameter = 1;
  Check(*param);
  EXPECT_EQ(param->Kind, nkConstant);

  // A quoted name that matches no column is no error; the node simply remains a text constant.
  // ColumnName must be empty afterwards, so that the failed lookup leaves nothing behind that
  // looks like a column.
  auto unknown = Str("nope", '"');
  Check(*unknown);
  EXPECT_EQ(unknown->Kind, nkConstant);
  EXPECT_EQ(unknown->ColumnName, "");
}

// Checking a tree twice must keep it valid. What changes is the shape: a boolean column used as a
// condition becomes the comparison flag = TRUE once its type is known.
TEST_F(ExpressionCheck, BooleanColumnsAreComparedWithTrueOnASecondCheck) {
  auto tree = Bin(opOr, Un(opNot, Col("flag"), "NOT"), Col("flag"), "OR");
  Check(*tree);  // a fresh column has no type yet: NOT takes it directly
  EXPECT_EQ(tree->Left->Left->Kind, nkColumn);
  EXPECT_EQ(tree->Right->Kind, nkColumn);

  // Both columns now carry the boolean type from the first pass, so this pass puts an opEqual node
  // in the place of each and moves the column below it.
  Check(*tree);
  // These are borrowed pointers; the tree still owns the nodes. Left->Left is the operand of NOT,
  // Right the second operand of OR.
  for (ExpressionNode* wrapped : {tree->Left->Left.get(), tree->Right.get()}) {
    EXPECT_EQ(wrapped->Kind, nkBinary);
    EXPECT_EQ(wrapped->Operator, opEqual);
    EXPECT_EQ(wrapped->Left->Kind, nkColumn);
    EXPECT_EQ(wrapped->Right->Kind, nkConstant);
    EXPECT_EQ(GetValueU16(*wrapped->Right), ExpressionTrue);
  }

  // Evaluates the rewritten tree for both values of the column. A false flag gives true OR false,
  // a true flag gives false OR true, so the result is true either way.
  for (bool flag : {false, true}) {
    TestRecord record;
    SetValueU16(record.Field("flag"), flag ? 1 : 0);
    ExpressionValue v;
    EvaluateExpressionValue(*tree, {&record, nullptr, ReadTestColumn}, v);
    EXPECT_TRUE(IsTrueValue(v));  // NOT flag OR flag
  }
}

// A text constant takes the type of the date, time or timestamp column it meets, and its value is
// replaced by the stored number. This holds with the text on either side of a comparison and for
// the elements of an IN list.
TEST_F(ExpressionCheck, TextConstantsMeetingDatesAreConvertedOnce) {
  auto date = Bin(opEqual, Col("d"), Str("1/2/2000"));
  Check(*date);
  EXPECT_EQ(date->Right->DataType, fcDate);
  // 2000-01-02 lies 36527 days after 1899-12-30, and 693594 + 36527 = 730121.
  EXPECT_EQ(GetValueI32(*date->Right), 730121);  // 693594 is 1899-12-30

  auto time = Bin(opLess, Str("1:00:00 PM"), Col("tm"));
  Check(*time);
  EXPECT_EQ(time->Left->DataType, fcTime);
  // Times are milliseconds since midnight: 1 PM is 13 hours, or 46,800,000.
  EXPECT_EQ(GetValueI32(*time->Left), 13 * 3600 * 1000);

  auto stamp = Pred(opIn, Col("ts"), Vec(Str("1/2/2000 6:00:00 AM")));
  Check(*stamp);
  EXPECT_EQ(stamp->Right->DataType, fcTimestamp);
  // Timestamps are day number times 86,400,000 plus the milliseconds of the day, held as a double
  // because the sum, 63,082,476,000,000 here, is far beyond 32 bits.
  EXPECT_EQ(GetValueF64(*stamp->Right), 730121.0 * 86'400'000 + 6 * 3600 * 1000);

  // StringToDateValue refuses an empty text, as a later test shows, yet here it must not end as an
  // invalid date: the constant gets the type of the column and is marked NULL.
  auto nullText = Bin(opEqual, Col("d"), Str(""));  // the empty text is NULL
  Check(*nullText);
  EXPECT_EQ(nullText->Right->DataType, fcDate);
  EXPECT_EQ(nullText->Right->IsNull, 1);

  // A text column is never retyped by a date constant.
  auto column = Bin(opEqual, Date(730121), Col("name"));
  EXPECT_THROW(Check(*column), EVarnelEngineError);
  // A fresh column has no type, so fcString shows that the column was resolved before the refusal
  // and kept its own type.
  EXPECT_EQ(column->Right->DataType, fcString);
}

// The four annotations expected on the root node after the check; nodes below the root are not
// compared.
struct AnnotationCase {
  std::function<ExpressionPtr()> tree;
  FieldTypeCode type;
  // For strings the size is one more than the greatest number of characters, so the longest text
  // of 250 gives 251 and still fits a byte.
  uint8_t size, scale;
  FieldSubtypeCode subType;
};

// String sizes follow from the operands. Column name has size 11, that is 10 characters, so adding
// 'abc' gives 10 + 3 + 1 = 14. SUBSTRING from 3 leaves 10 - 3 + 1 = 8 characters and size 9; from
// 11 or 250 nothing is left and the size is 1. With a FOR argument that number alone counts: FOR
// 250 gives 251 although the column is shorter.
TEST_F(ExpressionCheck, ResultTypesSizesAndScales) {
  // Small integers and words widen to a 4-byte integer, and a decimal with an integer stays a
  // decimal with its 2 places. The money subtype survives multiplication and SUM, but is dropped
  // when the price is subtracted from a plain number. The difference of two dates is an integer,
  // while a timestamp plus an integer stays a timestamp.
  const AnnotationCase cases[] = {
      {[] { return Bin(opAdd, Col("name"), Str("abc")); }, fcString, 14, 0, fsNone},
      {[] { return Bin(opAdd, Str(std::string(200, 'a')), Str(std::string(50, 'b'))); },
       fcString, 251, 0, fsNone},
      {[] { return Bin(opAdd, Col("i"), Col("f")); }, fcFloat, 8, 0, fsNone},
      {[] { return Bin(opAdd, Col("si"), Col("w")); }, fcInteger, 4, 0, fsNone},
      {[] { return Bin(opSubtract, Col("w"), Int(1)); }, fcInteger, 4, 0, fsNone},
      {[] { return Bin(opMultiply, Col("dec"), Col("si")); }, fcBCD, 8, 2, fsNone},
      {[] { return Bin(opMultiply, Int(2), Col("price")); }, fcFloat, 8, 0, fsMoney},
      {[] { return Bin(opSubtract, Int(2), Col("price")); }, fcFloat, 8, 0, fsNone},
      {[] { return Bin(opSubtract, Col("d"), Col("d")); }, fcInteger, 4, 0, fsNone},
      {[] { return Bin(opAdd, Col("ts"), Int(1)); }, fcTimestamp, 8, 0, fsNone},
      {[] { return Bin(opEqual, Col("dec"), Col("f")); }, fcBoolean, 2, 0, fsNone},
      {[] { return Bin(opEqual, Col("name"), Null()); }, fcBoolean, 2, 0, fsNone},
      {[] { return Un(opNot, Bin(opEqual, Col("i"), Int(1))); }, fcBoolean, 2, 0, fsNone},
      {[] { return Fn(opSubstring, Col("name"), Int(3)); }, fcString, 9, 0, fsNone},
      {[] { return Fn(opSubstring, Col("name"), Int(11)); }, fcString, 1, 0, fsNone},
      {[] { return Fn(opSubstring, Col("name"), Int(250)); }, fcString, 1, 0, fsNone},
      {[] { return Fn(opSubstring, Col("name"), Chain(Int(2), Int(250))); }, fcString, 251, 0,
       fsNone},
      {[] { return Fn(opTrimTrailing, Col("name"), Str(" ")); }, fcString, 11, 0, fsNone},
      {[] { return Fn(opUpper, Col("name")); }, fcString, 11, 0, fsNone},
      {[] { return Fn(opAvg, Col("dec")); }, fcBCD, 8, 2, fsNone},
      {[] { return Fn(opSum, Col("price")); }, fcFloat, 8, 0, fsMoney},
      {[] { return Fn(opCount, Col("*")); }, fcInteger, 4, 0, fsNone},
      {[] { return Fn(opExtractMonth, Col("ts")); }, fcInteger, 4, 0, fsNone},
      {[] { return Pred(opLike, Col("name"), Vec(Str("a%"))); }, fcBoolean, 2, 0, fsNone},
      {[] { return Pred(opNotBetween, Col("si"), Vec(Int(1), Flt(2.5))); }, fcBoolean, 2, 0,
       fsNone},
      {[] { return Pred(opIn, Col("name"), Vec(Str("a"), Null(), Str("b"))); }, fcBoolean, 2, 0,
       fsNone},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The rows have no text of their own, so the index identifies the failing one.
    SCOPED_TRACE(i);
    ExpressionPtr tree = cases[i].tree();
    Check(*tree);
    EXPECT_EQ(tree->DataType, cases[i].type);
    EXPECT_EQ(tree->Size, cases[i].size);
    EXPECT_EQ(tree->Scale, cases[i].scale);
    EXPECT_EQ(tree->SubType, cases[i].subType);
  }
}

// Puts the given number of NOT nodes above one constant, which makes the tree levels + 1 nodes
// deep. It grows from the inside out in a loop, so building it needs no recursion, however deep it
// gets.
ExpressionPtr NestedNots(int levels) {
  ExpressionPtr tree = Bool(true);
  for (int i = 0; i < levels; ++i) tree = Un(opNot, std::move(tree), "NOT");
  return tree;
}

TEST_F(ExpressionCheck, DeepTreesAreRefusedNotOverflowed) {
  // MaxExpressionDepth - 1 NOT nodes and the constant make exactly MaxExpressionDepth levels, the
  // deepest tree that is accepted.
  ExpressionPtr fits = NestedNots(MaxExpressionDepth - 1);
  EXPECT_NO_THROW(Check(*fits));

  // Far over the limit. The check has to stop at the limit and not first descend to the bottom,
  // and the tree must also be freed at the end of the test without exhausting the stack.
  ExpressionPtr deep = NestedNots(100'000);
  try {
    Check(*deep);
    ADD_FAILURE() << "accepted";
  } catch (const EVarnelEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), ec::Sql);
    // The message is built from MaxExpressionDepth, so the test keeps working when the limit
    // changes.
    EXPECT_EQ(EngineRunning::LastMessage(),
              "Expression nested more than " + std::to_string(MaxExpressionDepth) +
                  " levels deep in WHERE or JOIN clause");
  }
}

}  // namespace

namespace {

// DateDelta moves the day count of EncodeDate to the one in which values are stored, where
// 1/1/0001 is day 1. The result is a double to match the value field of the cases.
double Day(int y, int m, int d) { return EncodeDate(y, m, d) + DateDelta; }

// Covers both ends of the calendar, two-digit and missing years, texts that do not parse, and
// times with and without seconds. 12:30 AM is half an hour after midnight, 1,800,000 ms, and not
// half past noon.
TEST(ExpressionDateConstants, TextToDayTimeAndStamp) {
  FormatSettingsGuard settings;  // M/d/yyyy, window 50
  // Fixes today, which decides how short years are read. With a window of 50, the hundred years
  // start at 2024 - 50 = 1974, so 73 means 2073 and 74 means 1974; a text without a year gets
  // 2024.
  ClockGuard clock(EncodeDate(2024, 6, 15));
  struct Case {
    const char* text;
    FieldTypeCode target;
    bool parses;
    double value;  // day, milliseconds or timestamp
  } cases[] = {
      {"1/1/0001", fcDate, true, 1},
      {"12/30/1899", fcDate, true, 693594},
      {"12/31/9999", fcDate, true, 3652059},
      {"1/2/2000", fcDate, true, 730121},
      {"1/1/73", fcDate, true, Day(2073, 1, 1)},  // window: 1974 to 2073
      {"1/1/74", fcDate, true, Day(1974, 1, 1)},
      {"1/2", fcDate, true, Day(2024, 1, 2)},  // the current year
      {"2/31/2020", fcDate, false, 0},
      {"13/1/2020", fcDate, false, 0},
      {"", fcDate, false, 0},
      {"12:30:00 AM", fcTime, true, 30 * 60 * 1000},
      {"1:30 PM", fcTime, true, 13.5 * 3600 * 1000},
      {"25:00", fcTime, false, 0},
      {"1/2/2000 1:00:00 PM", fcTimestamp, true, 730121 * 86'400'000.0 + 13 * 3600 * 1000},
      {"1/2/2000", fcTimestamp, true, 730121 * 86'400'000.0},
      {"soon", fcTimestamp, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ExpressionValue v;
    SetValueText(v, c.text);
    // An assertion and not an expectation, because the lines below read the value in the form that
    // this result promises: the text on failure, a number on success.
    ASSERT_EQ(StringToDateValue(v, c.target), c.parses);
    if (!c.parses) {
      EXPECT_EQ(GetValueText(v), c.text);  // left as it was
      continue;
    }
    // A timestamp is stored as a double, a date or time as a 32-bit integer, so the target decides
    // which getter is right. Both results become double for the comparison.
    EXPECT_EQ(c.target == fcTimestamp ? GetValueF64(v) : GetValueI32(v), c.value);
  }
  // With fcInteger as the target there is nothing to convert: the call reports success and the
  // text stays. A true result therefore does not by itself mean that the value is now a number.
  ExpressionValue other;
  SetValueText(other, "1/2/2000");
  EXPECT_TRUE(StringToDateValue(other, fcInteger));
  EXPECT_EQ(GetValueText(other), "1/2/2000");
}

}  // namespace
