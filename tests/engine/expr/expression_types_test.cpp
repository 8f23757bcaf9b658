/*
 * Tables of operators and operand types fix what the type rules accept and what they yield. A pair
 * is first put to CheckBinaryOperands, and BinaryResultType is asked only about pairs the table
 * accepts. The money subtype and the one-operand operators have their own tests, and no state is
 * shared between them.
 */
#include "engine/expr/expression_types.h"

#include <gtest/gtest.h>

#include "engine/expr/expression_node.h"

namespace {

struct PairCase {
  uint32_t op;
  FieldTypeCode left, right;
  FieldTypeCode result;  // fcNull: the pair is refused
};

TEST(ExpressionTypes, OperandPairsAndResultTypes) {
  // Operand order counts: an integer may be tested for equality with NULL on its right, but NULL
  // on the left is refused, and a date minus an integer is a date while an integer minus a date is
  // refused. In mixed sums float wins over decimal and decimal over integer. Two integers divide
  // to a float, so 1 / 2 can keep its half.
  const PairCase cases[] = {
      // comparisons
      {opEqual, fcString, fcString, fcBoolean},
      {opEqual, fcDate, fcTimestamp, fcBoolean},
      {opEqual, fcTimestamp, fcDate, fcBoolean},
      {opEqual, fcBoolean, fcBoolean, fcBoolean},
      {opEqual, fcWord, fcBCD, fcBoolean},
      {opEqual, fcTime, fcTime, fcBoolean},
      {opEqual, fcInteger, fcNull, fcBoolean},
      {opNotEqual, fcBoolean, fcNull, fcBoolean},
      {opEqual, fcNull, fcInteger, fcNull},
      {opEqual, fcNull, fcNull, fcNull},
      {opEqual, fcDate, fcTime, fcNull},
      {opEqual, fcString, fcInteger, fcNull},
      {opEqual, fcBlob, fcBlob, fcNull},
      {opEqual, fcBytes, fcBytes, fcNull},
      {opGreater, fcInteger, fcFloat, fcBoolean},
      {opLessEqual, fcTimestamp, fcDate, fcBoolean},
      {opGreater, fcInteger, fcNull, fcNull},
      {opLess, fcBoolean, fcBoolean, fcNull},
      {opAnd, fcBoolean, fcBoolean, fcBoolean},
      {opOr, fcBoolean, fcInteger, fcNull},
      // addition
      {opAdd, fcString, fcString, fcString},
      {opAdd, fcDate, fcSmallInt, fcDate},
      {opAdd, fcWord, fcDate, fcDate},
      {opAdd, fcInteger, fcTime, fcTime},
      {opAdd, fcTimestamp, fcInteger, fcTimestamp},
      {opAdd, fcInteger, fcTimestamp, fcTimestamp},
      {opAdd, fcSmallInt, fcInteger, fcInteger},
      {opAdd, fcInteger, fcFloat, fcFloat},
      {opAdd, fcInteger, fcBCD, fcBCD},
      {opAdd, fcBCD, fcFloat, fcFloat},
      {opAdd, fcDate, fcDate, fcNull},
      {opAdd, fcDate, fcFloat, fcNull},
      {opAdd, fcString, fcInteger, fcNull},
      // subtraction
      {opSubtract, fcDate, fcDate, fcInteger},
      {opSubtract, fcDate, fcInteger, fcDate},
      {opSubtract, fcTime, fcTime, fcInteger},
      {opSubtract, fcTime, fcWord, fcTime},
      {opSubtract, fcTimestamp, fcInteger, fcTimestamp},
      {opSubtract, fcWord, fcInteger, fcInteger},  // never a wrapped word
      {opSubtract, fcFloat, fcBCD, fcFloat},
      {opSubtract, fcInteger, fcDate, fcNull},
      {opSubtract, fcTimestamp, fcTimestamp, fcNull},
      {opSubtract, fcString, fcString, fcNull},
      // multiplication and division
      {opMultiply, fcSmallInt, fcWord, fcInteger},
      {opMultiply, fcBCD, fcInteger, fcBCD},
      {opDivide, fcInteger, fcInteger, fcFloat},
      {opDivide, fcBCD, fcSmallInt, fcBCD},
      {opDivide, fcFloat, fcBCD, fcFloat},
      {opMultiply, fcDate, fcInteger, fcNull},
      {opSum, fcInteger, fcInteger, fcNull},
  };
  for (const auto& c : cases) {
    // The type codes are widened to int so that a failure prints them as numbers, whatever the
    // width of FieldTypeCode.
    SCOPED_TRACE(testing::Message() << "op " << c.op << " " << int{c.left} << "," << int{c.right});
    // As fcNull marks a refusal, no row can expect an accepted pair that yields fcNull.
    EXPECT_EQ(CheckBinaryOperands(c.op, c.left, c.right), c.result != fcNull);
    if (c.result != fcNull) {
      EXPECT_EQ(BinaryResultType(c.op, c.left, c.right), c.result);
    }
  }
}

// An amount keeps its subtype when it is scaled: 3 times money is money, and so is money divided
// by 3. Money divided by money is a plain ratio, and comparing two amounts gives a result without
// the subtype. Taking money from a plain integer also drops it.
TEST(ExpressionTypes, MoneyFollowsTheAmount) {
  struct Case {
    uint32_t op;
    FieldTypeCode lt;
    FieldSubtypeCode ls;
    FieldTypeCode rt;
    FieldSubtypeCode rs;
    FieldSubtypeCode result;
  } cases[] = {
      {opMultiply, fcInteger, fsNone, fcFloat, fsMoney, fsMoney},
      {opMultiply, fcFloat, fsMoney, fcInteger, fsNone, fsMoney},
      {opSubtract, fcInteger, fsNone, fcFloat, fsMoney, fsNone},
      {opSubtract, fcFloat, fsMoney, fcFloat, fsMoney, fsMoney},
      {opAdd, fcFloat, fsMoney, fcInteger, fsNone, fsMoney},
      {opDivide, fcFloat, fsMoney, fcInteger, fsNone, fsMoney},
      {opDivide, fcFloat, fsMoney, fcFloat, fsMoney, fsNone},
      {opMultiply, fcBCD, fsNone, fcFloat, fsNone, fsNone},
      {opEqual, fcFloat, fsMoney, fcFloat, fsMoney, fsNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BinaryResultSubtype(c.op, c.lt, c.ls, c.rt, c.rs), c.result) << c.op;
}

TEST(ExpressionTypes, UnaryOperands) {
  EXPECT_TRUE(CheckUnaryOperand(opNot, fcBoolean));
  EXPECT_FALSE(CheckUnaryOperand(opNot, fcInteger));
  EXPECT_TRUE(CheckUnaryOperand(opIsNull, fcString));
  EXPECT_TRUE(CheckUnaryOperand(opIsNotNull, fcDate));
  // opAdd needs two operands, so it is refused as a unary operator.
  EXPECT_FALSE(CheckUnaryOperand(opAdd, fcBoolean));
}

}  // namespace
