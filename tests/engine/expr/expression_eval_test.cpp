/*
 * Evaluates hand-built expression trees against a test record and compares the results, mostly as
 * text. In the usual path a case builds its tree, CheckExpression resolves the columns and sets
 * the types, EvaluateExpressionValue computes the value by reading columns through a callback, and
 * Render turns it into a string. Tests that skip the check have to resolve columns or set types
 * themselves. The rules for NULL, overflow and NaN run through most tables, since these differ
 * from each other and from SQL's three-valued logic.
 */
#include "engine/expr/expression_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/engine_error_code.h"
#include "engine/expr/expression_check.h"
#include "engine/expr/expression_strings.h"
#include "engine/varnel_engine_error.h"
#include "expression_test_support.h"
#include "support/small_stack.h"

namespace {

using namespace exprtest;

// Milliseconds in a day. It is a double so that a day number times kDay is computed in floating
// point; 730121 * 86,400,000 would overflow a 32-bit integer.
constexpr double kDay = 86'400'000.0;
constexpr int32_t kJan2nd2000 = 730121;

// Every column set: i 5, si -3, w 65535, f 2.5, price 10, dec 12.34, name
// 'abc', d 2000-01-02, tm 00:00:01, ts 2000-01-02 06:00, flag true (stored 1).
TestRecord FullRecord() {
  // A record starts with every column NULL, and RunCases uses one in that state as its empty
  // record. The setter must match the stored type of the column, as the value is read back by that
  // type.
  TestRecord r;
  SetValueI32(r.Field("i"), 5);
  SetValueI16(r.Field("si"), -3);
  SetValueU16(r.Field("w"), 65535);
  SetValueF64(r.Field("f"), 2.5);
  SetValueF64(r.Field("price"), 10.0);
  // Decimals are stored as their digits followed by one digit for the number of places: 1234 and 2
  // stand for 12.34. Expected results such as bcd:13342 read the same way, as 13.34.
  SetValueI64(r.Field("dec"), 12342);
  SetValueText(r.Field("name"), "abc");
  SetValueI32(r.Field("d"), kJan2nd2000);
  SetValueI32(r.Field("tm"), 1000);
  SetValueF64(r.Field("ts"), kJan2nd2000 * kDay + 6 * 3600 * 1000);
  SetValueU16(r.Field("flag"), 1);
  return r;
}

// The value as text: NULL, true/false, numbers, 'text', bcd:<stored>.
std::string Render(const ExpressionValue& v) {
  // Tested before the type, so the value of a NULL is never looked at.
  if (v.IsNull) return "NULL";
  char buf[64];
  switch (v.DataType) {
    case fcBoolean:
      // A nonzero value counts as true, so a stored 1 and the constant ExpressionTrue look the
      // same in the results.
      return GetValueU16(v) ? "true" : "false";
    case fcString:
      return "'" + std::string(GetValueText(v)) + "'";
    case fcFloat:
    case fcTimestamp:
      // Fifteen digits print the 14-digit timestamps in full and without an exponent, and round
      // off the noise that binary fractions leave in the last places.
      std::snprintf(buf, sizeof buf, "%.15g", GetValueF64(v));
      return buf;
    case fcBCD:
      return "bcd:" + std::to_string(GetValueI64(v));
    case fcSmallInt:
      return std::to_string(GetValueI16(v));
    case fcWord:
      return std::to_string(GetValueU16(v));
    // Integers, dates and times all end here; dates show as day numbers, times as milliseconds.
    default:
      return std::to_string(GetValueI32(v));
  }
}

// The order matters: evaluation relies on the column bindings, types and converted constants that
// the check leaves in the tree. The check changes the tree, so callers pass a newly built one.
std::string CheckAndEvaluate(ExpressionNode& tree, const TestRecord& record) {
  CheckExpression(ec::Sql, "WHERE or JOIN clause", tree, nullptr, ResolveTestColumn);
  ExpressionValue v;
  EvaluateExpressionValue(tree, {&record, nullptr, ReadTestColumn}, v);
  return Render(v);
}

// One expression and the text that Render must give for it. The tree is a function because
// checking alters it, and the table is const.
struct EvalCase {
  std::function<ExpressionPtr()> tree;
  bool nullRecord;  // every column NULL instead of set
  std::string expected;
};

// Starts the engine for the duration of one table. Mismatches are recorded with the index of the
// row and the loop goes on, so one run shows all failing rows.
void RunCases(const std::vector<EvalCase>& cases) {
  EngineRunning engine;
  const TestRecord full = FullRecord(), empty;
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpressionPtr tree = cases[i].tree();
    EXPECT_EQ(CheckAndEvaluate(*tree, cases[i].nullRecord ? empty : full), cases[i].expected)
        << "case " << i;
  }
}

constexpr bool F = false;  // columns set
constexpr bool N = true;   // columns NULL

// NULL is compared like a value of its own: NULL = NULL is true, NULL = 0 is false and NULL <> 0
// is true. The ordered comparisons are false even where a zero would satisfy them, as in NULL >
// -1. LIKE and BETWEEN are false as well and their NOT forms true, and IN finds a NULL in its
// list. The result is always true or false, so NOT of a NULL flag is true.
TEST(ExpressionEval, NullRules) {
  // In arithmetic a NULL operand counts as zero, or as empty text: NULL + 1 is 1, and NULL joined
  // to 'x' is 'x'. Dividing by NULL is then a division by zero and gives NULL. Functions do not
  // replace it; UPPER and EXTRACT of NULL stay NULL.
  RunCases({
      {[] { return Bin(opEqual, Col("i"), Col("i")); }, N, "true"},
      {[] { return Bin(opEqual, Col("i"), Int(0)); }, N, "false"},
      {[] { return Bin(opNotEqual, Col("i"), Int(0)); }, N, "true"},
      {[] { return Bin(opEqual, Col("i"), Null()); }, N, "true"},
      {[] { return Bin(opEqual, Col("i"), Null()); }, F, "false"},
      {[] { return Bin(opNotEqual, Col("name"), Null()); }, N, "false"},
      {[] { return Bin(opNotEqual, Col("name"), Null()); }, F, "true"},
      {[] { return Bin(opEqual, Col("name"), Str("")); }, N, "true"},  // '' is NULL
      {[] { return Bin(opGreater, Col("i"), Int(-1)); }, N, "false"},
      {[] { return Bin(opLessEqual, Col("i"), Int(1)); }, N, "false"},
      {[] { return Bin(opGreaterEqual, Int(0), Col("si")); }, N, "false"},
      {[] { return Bin(opLess, Col("name"), Str("")); }, F, "false"},
      {[] { return Pred(opBetween, Col("i"), Vec(Int(-1), Int(1))); }, N, "false"},
      {[] { return Pred(opNotBetween, Col("i"), Vec(Int(-1), Int(1))); }, N, "true"},
      {[] { return Pred(opLike, Col("name"), Vec(Str("%"))); }, N, "false"},
      {[] { return Pred(opNotLike, Col("name"), Vec(Str("a%"))); }, N, "true"},
      {[] { return Pred(opIn, Col("i"), Vec(Int(1), Null())); }, N, "true"},
      {[] { return Pred(opNotIn, Col("i"), Vec(Int(0), Int(2))); }, N, "true"},
      {[] { return Un(opNot, Col("flag")); }, N, "true"},
      {[] { return Bin(opAnd, Col("flag"), Bool(true)); }, N, "false"},
      {[] { return Bin(opOr, Col("flag"), Bool(true)); }, N, "true"},
      {[] { return Bin(opAdd, Col("i"), Int(1)); }, N, "1"},  // NULL counts as 0
      {[] { return Bin(opMultiply, Col("dec"), Int(2)); }, N, "bcd:0"},
      {[] { return Bin(opAdd, Col("name"), Str("x")); }, N, "'x'"},
      {[] { return Bin(opDivide, Int(7), Col("i")); }, N, "NULL"},
      {[] { return Fn(opUpper, Col("name")); }, N, "NULL"},
      {[] { return Fn(opExtractYear, Col("d")); }, N, "NULL"},
  });
}

// Operands of different types are compared by value and not by their stored form: 12342 and 123403
// are both 12.34, and a date equals the timestamp of its midnight, so d is less than ts at 06:00.
// A word must be read unsigned, or 65535 would be -1 and less than 5.
TEST(ExpressionEval, Comparisons) {
  // Text compares byte by byte and with case, which puts 0xE9 (233) after 'z' (122). BETWEEN
  // includes both bounds and does not swap them, so nothing lies between 6 and 1.
  RunCases({
      {[] { return Bin(opEqual, Col("i"), Int(5)); }, F, "true"},
      {[] { return Bin(opLess, Col("si"), Col("i")); }, F, "true"},
      {[] { return Bin(opGreater, Col("w"), Col("i")); }, F, "true"},  // word is unsigned
      {[] { return Bin(opEqual, Col("f"), Flt(2.5)); }, F, "true"},
      {[] { return Bin(opEqual, Col("dec"), Flt(12.34)); }, F, "true"},
      {[] { return Bin(opGreater, Col("dec"), Int(12)); }, F, "true"},
      {[] { return Bin(opEqual, Col("dec"), Bcd(123403)); }, F, "true"},  // 12.340
      {[] { return Bin(opLess, Col("dec"), Bcd(123413)); }, F, "true"},   // 12.341
      {[] { return Bin(opLess, Str("abc"), Str("abd")); }, F, "true"},
      {[] { return Bin(opLess, Str("ab"), Str("abc")); }, F, "true"},
      {[] { return Bin(opEqual, Col("name"), Str("ABC")); }, F, "false"},
      {[] { return Bin(opGreater, Str("\xE9"), Str("z")); }, F, "true"},  // unsigned bytes
      {[] { return Bin(opEqual, Col("d"), Date(kJan2nd2000)); }, F, "true"},
      {[] { return Bin(opLess, Col("d"), Col("ts")); }, F, "true"},
      {[] { return Bin(opEqual, Col("d"), Stamp(kJan2nd2000 * kDay)); }, F, "true"},
      {[] { return Bin(opGreaterEqual, Col("tm"), Time(1000)); }, F, "true"},
      {[] { return Bin(opEqual, Col("flag"), Bool(true)); }, F, "true"},  // 1 against 0xFFFF
      {[] { return Bin(opNotEqual, Col("flag"), Bool(false)); }, F, "true"},
      {[] { return Pred(opLike, Col("name"), Vec(Str("a_c"))); }, F, "true"},
      {[] { return Pred(opLike, Col("name"), Vec(Str("A%"))); }, F, "false"},
      {[] { return Pred(opIn, Col("name"), Vec(Str("x"), Str("abc"))); }, F, "true"},
      {[] { return Pred(opNotIn, Col("i"), Vec(Int(1), Int(5))); }, F, "false"},
      {[] { return Pred(opBetween, Col("i"), Vec(Int(5), Int(5))); }, F, "true"},
      {[] { return Pred(opBetween, Col("i"), Vec(Int(6), Int(1))); }, F, "false"},
      {[] { return Pred(opBetween, Col("dec"), Vec(Int(12), Flt(12.5))); }, F, "true"},
  });
}

// Integer results must fit 32 bits: 65535 * 65535 = 4,294,836,225 does not and gives NULL, and
// neither does the lowest integer times -1. Division leaves the integers, so 7 / 2 is 3.5. An
// integer added to a date or timestamp counts days, but added to a time it counts milliseconds.
TEST(ExpressionEval, Arithmetic) {
  // Decimals keep the larger number of places of the two operands and round to it: 12.34 / 3 is
  // 4.11, and -2 / 0.03 is -66.67. 0.0123456 + 0.000987654 needs 9 places and gives 0.013333254,
  // stored as 133332549. A result beyond 14 digits is NULL.
  RunCases({
      {[] { return Bin(opAdd, Col("i"), Int(1)); }, F, "6"},
      {[] { return Bin(opSubtract, Col("i"), Col("si")); }, F, "8"},
      {[] { return Bin(opMultiply, Col("i"), Col("si")); }, F, "-15"},
      {[] { return Bin(opSubtract, Col("w"), Int(65536)); }, F, "-1"},
      {[] { return Bin(opDivide, Int(7), Int(2)); }, F, "3.5"},
      {[] { return Bin(opDivide, Int(7), Int(0)); }, F, "NULL"},
      {[] { return Bin(opDivide, Col("f"), Flt(0)); }, F, "NULL"},
      {[] { return Bin(opDivide, Col("dec"), Bcd(2)); }, F, "NULL"},  // 0.00
      {[] { return Bin(opAdd, Int(2147483647), Int(1)); }, F, "NULL"},
      {[] { return Bin(opMultiply, Int(-2147483647 - 1), Int(-1)); }, F, "NULL"},
      {[] { return Bin(opMultiply, Col("w"), Col("w")); }, F, "NULL"},
      {[] { return Bin(opMultiply, Col("price"), Int(2)); }, F, "20"},
      {[] { return Bin(opSubtract, Col("dec"), Flt(0.34)); }, F, "12"},
      {[] { return Bin(opAdd, Col("dec"), Int(1)); }, F, "bcd:13342"},
      {[] { return Bin(opMultiply, Col("dec"), Bcd(151)); }, F, "bcd:18512"},   // x 1.5
      {[] { return Bin(opDivide, Col("dec"), Int(3)); }, F, "bcd:4112"},        // 4.11
      {[] { return Bin(opDivide, Int(-2), Bcd(32)); }, F, "bcd:-66672"},        // -2 / 0.03
      {[] { return Bin(opAdd, Col("dec"), Bcd(12345613)); }, F, "bcd:12469013"},  // + 1234.561
      {[] { return Bin(opAdd, Bcd(1234567), Bcd(9876549)); }, F, "bcd:133332549"},  // 9 places
      {[] { return Bin(opMultiply, Bcd(999999999999990), Int(10)); }, F, "NULL"},
      {[] { return Bin(opMultiply, Flt(1e308), Flt(10)); }, F, "NULL"},
      {[] { return Bin(opAdd, Flt(std::nan("")), Int(1)); }, F, "NULL"},
      {[] { return Bin(opEqual, Flt(std::nan("")), Flt(std::nan(""))); }, F, "false"},
      {[] { return Bin(opLess, Col("i"), Flt(std::nan(""))); }, F, "false"},
      {[] { return Bin(opSubtract, Stamp(std::nan("")), Int(1)); }, F, "NULL"},
      {[] { return Bin(opAdd, Stamp(1e300), Int(1)); }, F, "NULL"},
      {[] { return Bin(opAdd, Col("d"), Int(1)); }, F, "730122"},
      {[] { return Bin(opAdd, Int(1), Col("d")); }, F, "730122"},
      {[] { return Bin(opSubtract, Col("d"), Small(1)); }, F, "730120"},
      {[] { return Bin(opSubtract, Col("d"), Date(kJan2nd2000 - 10)); }, F, "10"},
      {[] { return Bin(opAdd, Col("tm"), Int(1000)); }, F, "2000"},
      {[] { return Bin(opSubtract, Col("tm"), Time(400)); }, F, "600"},
      {[] { return Bin(opSubtract, Col("ts"), Int(1)); }, F, "63082389600000"},
      {[] { return Bin(opAdd, Word(2), Col("ts")); }, F, "63082648800000"},
      {[] { return Bin(opAdd, Col("name"), Str("def")); }, F, "'abcdef'"},
  });
}

// An overflow anywhere below makes every value computed from it NULL, though
// a NULL operand otherwise counts as its zero value; the test above it
// (comparison, predicate, NOT) sees a plain NULL.
TEST(ExpressionEval, AnOverflowMakesEveryValueComputedFromItNull) {
  // The date, time and timestamp rows add kMax and take it away again. The right answer would be
  // the starting value, but the overflow in between must stay visible as NULL. As a constexpr it
  // can be used in lambdas that capture nothing.
  constexpr int32_t kMax = 2147483647;
  auto overflowed = [] { return Bin(opMultiply, Col("i"), Int(1000000000)); };  // 5e9
  // The overflow has to travel with the value and cannot be told from NULL alone, as an ordinary
  // NULL would count as zero in the next step. Multiplying by 0 does not clear it, and neither
  // does EXTRACT. 2.5 * 1e308 exceeds the range of a double, so dividing by 1e308 afterwards gives
  // NULL and not 2.5. In the last two rows the NULL is an ordinary one, and adding 5 gives 5.
  RunCases({
      {[&] { return Bin(opAdd, overflowed(), Int(5)); }, F, "NULL"},
      {[&] { return Bin(opSubtract, Int(5), overflowed()); }, F, "NULL"},
      {[] { return Bin(opSubtract, Bin(opAdd, Int(kMax), Int(1)), Int(1)); }, F, "NULL"},
      {[&] { return Bin(opMultiply, Bin(opDivide, overflowed(), Int(2)), Int(0)); }, F, "NULL"},
      {[] { return Bin(opMultiply, Bin(opMultiply, Col("f"), Flt(1e308)), Int(10)); }, F, "NULL"},
      {[] { return Bin(opDivide, Bin(opMultiply, Col("f"), Flt(1e308)), Flt(1e308)); }, F, "NULL"},
      {[] { return Bin(opAdd, Bin(opMultiply, Bcd(999999999999990), Int(10)), Col("dec")); },
       F, "NULL"},
      {[] { return Bin(opSubtract, Bin(opAdd, Col("d"), Int(kMax)), Int(kMax)); }, F, "NULL"},
      {[] { return Bin(opSubtract, Bin(opAdd, Col("tm"), Int(kMax)), Int(kMax)); }, F, "NULL"},
      {[] { return Bin(opSubtract, Bin(opAdd, Col("ts"), Int(kMax)), Int(kMax)); }, F, "NULL"},
      {[] { return Bin(opAdd, Fn(opExtractYear, Bin(opAdd, Col("d"), Int(kMax))), Int(1)); },
       F, "NULL"},
      // What a test of it sees.
      {[&] { return Bin(opEqual, Bin(opAdd, overflowed(), Int(5)), Null()); }, F, "true"},
      {[&] { return Bin(opGreater, Bin(opAdd, overflowed(), Int(5)), Int(0)); }, F, "false"},
      {[&] { return Un(opNot, Bin(opGreater, Bin(opAdd, overflowed(), Int(5)), Int(0))); },
       F, "true"},
      {[&] { return Bin(opNotEqual, Bin(opAdd, overflowed(), Int(5)), Int(5)); }, F, "true"},
      {[&] { return Pred(opIn, Bin(opAdd, overflowed(), Int(5)), Vec(Int(5), Int(0))); },
       F, "false"},
      // An overflow in one test leaves the others of a condition alone.
      {[&] { return Bin(opOr, Bin(opGreater, overflowed(), Int(0)), Bin(opEqual, Col("i"), Int(5))); },
       F, "true"},
      // The NULL of a field or of a division by zero is no overflow.
      {[] { return Bin(opAdd, Bin(opMultiply, Col("i"), Int(1000000000)), Int(5)); }, N, "5"},
      {[] { return Bin(opAdd, Bin(opDivide, Int(7), Int(0)), Int(5)); }, F, "5"},
  });
}

// <> is = inverted: a NaN is equal to nothing and unequal to everything,
// itself included; the ordered comparisons hold for no NaN.
TEST(ExpressionEval, ANaNIsUnequalToEverythingItselfIncluded) {
  auto nan = [] { return Flt(std::nan("")); };
  // The negated predicates follow from their positive forms: a NaN matches no element of a list,
  // so NOT IN is true, and it lies between no bounds, so NOT BETWEEN is true. This differs from
  // NULL, which equals NULL. Decimals and dates compared with a NaN obey the same rule.
  RunCases({
      {[&] { return Bin(opNotEqual, nan(), Int(0)); }, F, "true"},
      {[&] { return Bin(opNotEqual, nan(), nan()); }, F, "true"},
      {[&] { return Bin(opEqual, nan(), nan()); }, F, "false"},
      {[&] { return Un(opNot, Bin(opEqual, nan(), Int(0))); }, F, "true"},
      {[&] { return Bin(opNotEqual, Col("dec"), nan()); }, F, "true"},
      {[&] { return Bin(opNotEqual, Col("d"), Stamp(std::nan(""))); }, F, "true"},
      {[&] { return Bin(opNotEqual, Stamp(std::nan("")), Stamp(std::nan(""))); }, F, "true"},
      {[&] { return Pred(opNotIn, nan(), Vec(Int(0), Flt(1.5))); }, F, "true"},
      {[&] { return Pred(opNotBetween, nan(), Vec(Int(-1), Int(1))); }, F, "true"},
      {[&] { return Bin(opGreaterEqual, nan(), nan()); }, F, "false"},
      {[&] { return Bin(opLessEqual, nan(), Int(0)); }, F, "false"},
      {[&] { return Bin(opGreater, Col("f"), nan()); }, F, "false"},
  });
}

// UPPER and LOWER change ASCII letters and leave bytes such as 0xE9 alone. SUBSTRING counts from
// 1, so from 2 for 3 of 'abcdef' is 'bcd', and a length past the end is cut. An empty result is
// NULL, as with a start beyond the text or a TRIM that removes everything.
TEST(ExpressionEval, Functions) {
  // Days 1 and 3652059 are the first and last of the calendar, in the years 1 and 9999; day 0 lies
  // before it and has no year. COUNT evaluated on a single record passes on its argument, here 5.
  RunCases({
      {[] { return Fn(opUpper, Str("aBc-\xE9z")); }, F, "'ABC-\xE9Z'"},
      {[] { return Fn(opLower, Str("ABC-\xC9")); }, F, "'abc-\xC9'"},
      {[] { return Fn(opSubstring, Str("abcdef"), Chain(Int(2), Int(3))); }, F, "'bcd'"},
      {[] { return Fn(opSubstring, Str("abc"), Int(5)); }, F, "NULL"},
      {[] { return Fn(opSubstring, Str("abc"), Chain(Int(2), Int(250))); }, F, "'bc'"},
      {[] { return Fn(opSubstring, Col("name"), Int(1)); }, F, "'abc'"},
      {[] { return Fn(opTrimBoth, Str("xxaxx"), Str("x")); }, F, "'a'"},
      {[] { return Fn(opTrimLeading, Str("xxaxx"), Str("x")); }, F, "'axx'"},
      {[] { return Fn(opTrimTrailing, Str("xxaxx"), Str("x")); }, F, "'xxa'"},
      {[] { return Fn(opTrimBoth, Str("xxx"), Str("x")); }, F, "NULL"},
      {[] { return Fn(opExtractYear, Col("d")); }, F, "2000"},
      {[] { return Fn(opExtractMonth, Col("ts")); }, F, "1"},
      {[] { return Fn(opExtractDay, Col("ts")); }, F, "2"},
      {[] { return Fn(opExtractYear, Date(1)); }, F, "1"},
      {[] { return Fn(opExtractDay, Date(3652059)); }, F, "31"},
      {[] { return Fn(opExtractYear, Date(0)); }, F, "NULL"},  // no calendar day
      {[] { return Fn(opExtractMonth, Stamp(-1e300)); }, F, "NULL"},
      {[] { return Fn(opCount, Col("i")); }, F, "5"},
  });
}

// A column source that counts its reads.
struct CountingSource {
  int reads = 0;
  TestRecord record = FullRecord();
};

// Has the form of a column reader. The context must point to a CountingSource, since the cast is
// unchecked. It counts first and then lets ReadTestColumn fetch the value, so the count equals the
// number of times the evaluator asked for a column.
bool CountingRead(void* context, const void* record, const ExpressionNode& column,
                  ExpressionValue& out) {
  ++static_cast<CountingSource*>(context)->reads;
  return ReadTestColumn(nullptr, record, column, out);
}

// Binds the column by hand, for trees that go to the evaluator without CheckExpression.
ExpressionPtr ResolvedColumn(const std::string& name) {
  ExpressionPtr c = Col(name);
  ResolveTestColumn(nullptr, *c);
  return c;
}

// A column placed last shows whether the evaluator got that far. 5 IN (5, i) is settled by the
// first element and reads nothing, while 6 IN (5, i) has to read i. For BETWEEN a value under the
// lower bound settles the matter, and the upper bound is not read; NOT BETWEEN stops at the same
// point with the opposite result.
TEST(ExpressionEval, InAndBetweenStopEarly) {
  struct Case {
    std::function<ExpressionPtr()> tree;
    int reads;
    bool result;
  } cases[] = {
      {[] { return Pred(opIn, Int(5), Vec(Int(5), ResolvedColumn("i"))); }, 0, true},
      {[] { return Pred(opIn, Int(6), Vec(Int(5), ResolvedColumn("i"))); }, 1, false},
      {[] { return Pred(opBetween, Int(1), Vec(Int(5), ResolvedColumn("i"))); }, 0, false},
      {[] { return Pred(opBetween, Int(5), Vec(Int(5), ResolvedColumn("i"))); }, 1, true},
      {[] { return Pred(opNotBetween, Int(1), Vec(Int(5), ResolvedColumn("i"))); }, 0, true},
  };
  for (const auto& c : cases) {
    // Created anew for each case, so the count starts at zero.
    CountingSource source;
    ExpressionPtr tree = c.tree();
    ExpressionValue v;
    // The record and the context are passed separately: the values come from source.record, and
    // source itself receives the count.
    EvaluateExpressionValue(*tree, {&source.record, &source, CountingRead}, v);
    EXPECT_EQ(source.reads, c.reads);
    EXPECT_EQ(IsTrueValue(v), c.result);
  }
}

// EvaluateExpression returns the value as a new node of its own, without children, so it can
// outlive the tree. The tree remains unevaluated and can be used again for the next record.
TEST(ExpressionEval, ResultIsAStandaloneConstantAndTheTreeIsKept) {
  const TestRecord record = FullRecord();
  ExpressionPtr tree = Bin(opAdd, ResolvedColumn("i"), Int(1), "+");
  // No check has run, so the result type is set by hand.
  tree->DataType = fcInteger;
  ExpressionPtr result =
      EvaluateExpression(*tree, &record, nullptr, ReadTestColumn, 0, 0);
  EXPECT_EQ(result->Kind, nkConstant);
  // The new constant takes over the text of the root it was computed from.
  EXPECT_EQ(result->Text, "+");
  EXPECT_EQ(result->Left, nullptr);
  EXPECT_EQ(result->Right, nullptr);
  EXPECT_EQ(GetValueI32(*result), 6);
  EXPECT_EQ(tree->Kind, nkBinary);
  // The sum 6 is written to the result alone; the value held by the root itself is still 0.
  EXPECT_EQ(GetValueI32(*tree), 0);
  EXPECT_EQ(tree->Left->Kind, nkColumn);
}

// Depth is limited but list length is not. The evaluator enforces the depth limit itself, because
// a tree can reach it without having been checked, and it reports InvalidFilter where the check
// reports ec::Sql.
TEST(ExpressionEval, DeepTreesAreRefusedAndLongListsWork) {
  EngineRunning engine;
  const TestRecord record = FullRecord();
  ExpressionPtr deep = Bool(true);
  // Wraps the tree in a loop, so building 100,000 levels needs no recursion. The tree lives to the
  // end of the test and must then be freed without exhausting the stack as well.
  for (int i = 0; i < 100'000; ++i) deep = Un(opNot, std::move(deep));
  ExpressionValue v;
  try {
    EvaluateExpressionValue(*deep, {&record, nullptr, ReadTestColumn}, v);
    ADD_FAILURE() << "evaluated";
  } catch (const EVarnelEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), ec::InvalidFilter);
  }

  // The deepest tree taken is checked, evaluated and freed within a quarter
  // of the default stack, in sanitizer builds too.
  testing_support::RunWithStack(size_t{2} << 20, [&] {
    // Built inside the lambda, so that its release also runs on the small stack of 2 MiB.
    ExpressionPtr deepest = Bool(true);
    // Starting at 1 gives MaxExpressionDepth - 1 NOT nodes, which with the constant is exactly the
    // limit.
    for (int i = 1; i < MaxExpressionDepth; ++i) deepest = Un(opNot, std::move(deepest));
    // An odd limit means an even number of NOTs, which cancel out and leave true; an even limit
    // leaves one over and gives false.
    EXPECT_EQ(CheckAndEvaluate(*deepest, record), MaxExpressionDepth % 2 == 1 ? "true" : "false");
  });

  std::vector<ExpressionPtr> list;
  // The values run downwards, so the 5 in column i matches the 9,996th element and nearly the
  // whole list has to be walked.
  for (int i = 10'000; i > 0; --i) list.push_back(Int(i));
  ExpressionPtr in = Pred(opIn, Col("i"), std::move(list));
  EXPECT_EQ(CheckAndEvaluate(*in, record), "true");
}

// Results are -1, 0 or 1. A length of 0 compares the whole texts, another length just that many
// characters at most: 'abc' and 'abd' are equal over 2. A length beyond the end does not hide a
// difference, so 'ab' is still less than 'abc' over 5. Ignoring case covers ASCII letters, which
// leaves 0xE9 and 0xC9 unequal.
TEST(ExpressionEval, StringCompares) {
  struct Case {
    const char *a, *b;
    uint8_t length, caseInsensitive;
    int result;
  } cases[] = {
      {"abc", "abd", 0, 0, -1}, {"ab", "abc", 0, 0, -1},  {"abc", "ab", 0, 0, 1},
      {"ABC", "abc", 0, 1, 0},  {"ABC", "abc", 0, 0, -1}, {"abc", "abd", 2, 0, 0},
      {"ab", "ab", 5, 0, 0},    {"ab", "abc", 5, 0, -1},  {"\xE9", "a", 0, 0, 1},
      {"\xE9", "\xC9", 0, 1, 1}, {"", "", 0, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareStrings(0, 0, c.a, c.b, c.length, c.caseInsensitive), c.result)
        << c.a << " " << c.b;
}

// Calls the comparison of two ready values directly, with the length and case options that the
// trees above do not set. NULL is settled regardless of the length: a NULL differs from 'abc' over
// 3 characters and equals another NULL.
TEST(ExpressionEval, PartialCaseInsensitiveCompareNode) {
  auto text = [](const char* s) {
    ExpressionValue v;
    v.DataType = fcString;
    SetValueText(v, s);
    // No check has seen these values, so the rule that an empty text is NULL is applied by hand.
    v.IsNull = *s == 0;
    return v;
  };
  struct Case {
    uint32_t op;
    uint8_t length, caseInsensitive;
    const char *a, *b;
    bool result;
  } cases[] = {
      {opEqual, 3, 0, "abcdef", "abc", true},   {opEqual, 3, 0, "ABCdef", "abc", false},
      {opEqual, 3, 1, "ABCdef", "abc", true},   {opEqual, 0, 0, "abcdef", "abc", false},
      {opNotEqual, 3, 1, "ABX", "abc", true},   {opEqual, 3, 0, "", "abc", false},
      {opNotEqual, 3, 0, "", "abc", true},      {opEqual, 0, 0, "", "", true},
  };
  for (const auto& c : cases) {
    ExpressionValue r;
    EvaluateCompareNode(c.op, c.length, c.caseInsensitive, text(c.a), text(c.b), r, 0, 0);
    EXPECT_EQ(IsTrueValue(r), c.result) << c.a << " " << c.b;
  }
}

}  // namespace
