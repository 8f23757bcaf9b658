/*
 * Decides from type codes alone which operands an operator accepts and what its result is, without
 * looking at values. CheckBinaryOperands and BinaryResultType are separate tables that must change
 * together: the first refuses bad pairs, while the second may still name a type for them.
 * BinaryResultSubtype builds on BinaryResultType and adds the money mark to float results.
 */
#include "engine/expr/expression_types.h"

#include "engine/expr/expression_node.h"

bool CheckUnaryOperand(uint32_t op, FieldTypeCode operand) {
  switch (op) {
    case opNot:
      return operand == fcBoolean;
    case opIsNull:
    case opIsNotNull:
      return true;
    default:
      return false;
  }
}

namespace {

bool IsDateOrStamp(FieldTypeCode t) { return t == fcDate || t == fcTimestamp; }

// Pairs ordered comparisons accept.
bool Ordered(FieldTypeCode l, FieldTypeCode r) {
  return (l == fcString && r == fcString) || (IsDateOrStamp(l) && IsDateOrStamp(r)) ||
         (IsNumericType(l) && IsNumericType(r)) || (l == fcTime && r == fcTime);
}

bool Comparable(FieldTypeCode l, FieldTypeCode r) {
  // Booleans can be equal or unequal but have no order, so they are added here and not in Ordered.
  if (Ordered(l, r) || (l == fcBoolean && r == fcBoolean)) return true;
  bool leftComparable = l == fcString || l == fcBoolean || IsNumericType(l) || IsDateTimeType(l);
  // The NULL constant is accepted on the right side only; with fcNull on the left this is false.
  return leftComparable && r == fcNull;
}

}  // namespace

bool CheckBinaryOperands(uint32_t op, FieldTypeCode l, FieldTypeCode r) {
  bool li = IsIntegerType(l), ri = IsIntegerType(r), rn = IsNumericType(r);
  switch (op) {
    case opEqual:
    case opNotEqual:
      return Comparable(l, r);
    case opGreater:
    case opLess:
    case opGreaterEqual:
    case opLessEqual:
      return Ordered(l, r);
    case opAnd:
    case opOr:
      return l == fcBoolean && r == fcBoolean;
    case opAdd:
      return (l == fcString && r == fcString) || (l == fcDate && ri) || (li && r == fcDate) ||
             (li && rn) || (li && r == fcTime) || (li && r == fcTimestamp) ||
             (l == fcFloat && rn) || (l == fcBCD && rn) || (l == fcTime && ri) ||
             (l == fcTimestamp && ri);
    // Subtraction is not symmetric as addition is: date - integer is accepted, integer - date is
    // not.
    case opSubtract:
      return (l == fcDate && r == fcDate) || (l == fcDate && ri) || (li && rn) ||
             (l == fcFloat && rn) || (l == fcBCD && rn) || (l == fcTime && ri) ||
             (l == fcTime && r == fcTime) || (l == fcTimestamp && ri);
    case opMultiply:
    case opDivide:
      return IsNumericType(l) && rn;
    default:
      return false;
  }
}

FieldTypeCode BinaryResultType(uint32_t op, FieldTypeCode l, FieldTypeCode r) {
  // Holds whatever the operand types are, so fcBoolean here does not show that the pair is valid.
  if (IsComparisonOperator(op) || op == opAnd || op == opOr) return fcBoolean;
  if (!IsArithmeticOperator(op)) return fcNull;
  bool li = IsIntegerType(l), ri = IsIntegerType(r);
  if (op == opAdd) {
    if (l == fcString && r == fcString) return fcString;
    // The date type wins from either side, as in 3 + date.
    for (FieldTypeCode t : {fcDate, fcTime, fcTimestamp})
      if ((l == t && ri) || (li && r == t)) return t;
  }
  if (op == opSubtract) {
    if ((l == fcDate && r == fcDate) || (l == fcTime && r == fcTime)) return fcInteger;
    if (IsDateTimeType(l) && ri) return l;
  }
  // Catches pairs that no rule above took, such as date * integer.
  if (!IsNumericType(l) || !IsNumericType(r)) return fcNull;
  // Float is tested before decimal, so float + decimal is a float and loses the exact decimal
  // path.
  if (l == fcFloat || r == fcFloat) return fcFloat;
  if (l == fcBCD || r == fcBCD) return fcBCD;
  return op == opDivide ? fcFloat : fcInteger;
}

FieldSubtypeCode BinaryResultSubtype(uint32_t op, FieldTypeCode l, FieldSubtypeCode ls,
                                     FieldTypeCode r, FieldSubtypeCode rs) {
  // Stops early for integer and decimal results, since the money mark applies to floats alone.
  if (BinaryResultType(op, l, r) != fcFloat) return fsNone;
  bool lm = l == fcFloat && ls == fsMoney;
  bool rm = r == fcFloat && rs == fsMoney;
  switch (op) {
    case opAdd:
    case opSubtract:
      return lm ? fsMoney : fsNone;
    case opMultiply:
      return lm || rm ? fsMoney : fsNone;
    case opDivide:
      // Money divided by money is a plain ratio, so the mark is dropped.
      return lm && !rm ? fsMoney : fsNone;
    default:
      return fsNone;
  }
}
