// Type rules of expression operators: which operand types an operator takes
// and which type and subtype its result has. Used by the type checker, the
// evaluator and the filter optimiser.
#pragma once

#include <cstdint>

#include "engine/format/field_type_traits.h"
#include "engine/format/field_types.h"

// IsIntegerType, IsNumericType, IsDateTimeType and FixedTypeSize are the
// type table's (engine/format/field_type_traits.h).

// NOT needs a boolean operand; IS NULL and IS NOT NULL take any operand.
bool CheckUnaryOperand(uint32_t op, FieldTypeCode operand);
// The accepted operand pairs of each binary operator:
//   = <>        string-string, date/timestamp pairs, boolean-boolean,
//               number-number, time-time, and any of those left types with a
//               NULL constant (fcNull) on the right
//   > < >= <=   the same without fcNull and without booleans
//   AND OR      boolean-boolean
//   +           string-string, date-int, int-date, int-number, int-time,
//               int-timestamp, float-number, decimal-number, time-int, timestamp-int
//   -           date-date, date-int, int-number, float-number, decimal-number,
//               time-int, time-time, timestamp-int
//   * /         number-number
bool CheckBinaryOperands(uint32_t op, FieldTypeCode left, FieldTypeCode right);
// fcBoolean for comparisons, AND and OR; for arithmetic: string + string is a
// string; date/time/timestamp with an integer keeps the date type; date - date
// and time - time are integers; integer + - * integer is fcInteger (a word
// too); integer / integer is fcFloat; a float operand gives fcFloat, else a
// decimal operand fcBCD. 0 for anything else.
FieldTypeCode BinaryResultType(uint32_t op, FieldTypeCode left, FieldTypeCode right);
// Money (fsMoney) marks a float result when: for + and -, the left operand is
// money; for *, either operand is money; for /, the left is money and the right
// is not. Otherwise 0. So 2 * price is money, 2 - price is not.
FieldSubtypeCode BinaryResultSubtype(uint32_t op, FieldTypeCode left, FieldSubtypeCode leftSub,
                                     FieldTypeCode right, FieldSubtypeCode rightSub);
inline FieldTypeCode UnaryResultType() { return fcBoolean; }
inline FieldSubtypeCode UnaryResultSubtype() { return fsNone; }
