// Numeric operands of expressions read into one exact form: integers as
// int64, floats as double, decimals as an exact mantissa with its number of
// decimal places (value = Mantissa / 10^Decimals). A NULL operand reads as 0.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/expr/expression_node.h"
#include "engine/format/scaled_decimal.h"

struct ExprNumber {
  enum Form : uint8_t { Integer, Float, Decimal } form = Integer;
  int64_t integer = 0;     // Integer
  double real = 0;         // Float
  __int128 mantissa = 0;   // Decimal (also set for Integer, with decimals 0)
  int decimals = 0;
  ScaledDecimal raw = 0;   // Decimal as stored
};

// The value is NULL.
inline bool IsNullValue(const ExpressionValue& v) { return v.IsNull != 0; }

// Reads a numeric operand; nothing for other types.
std::optional<ExprNumber> ReadNumber(const ExpressionValue& v);
// 10^n for n in 0..38.
__int128 PowerOfTen(int n);
// The decimal's mantissa and places; 0 with d places is encoded d.
void DecodeDecimal(ScaledDecimal value, __int128& mantissa, int& decimals);
// False when |mantissa| needs more than 14 digits (the encoding's limit).
bool EncodeDecimal(__int128 mantissa, int decimals, ScaledDecimal& result);
// The number as a double (decimals decoded to the nearest double).
double NumberAsDouble(const ExprNumber& n);
// Mantissa scaled to `decimals` places (decimals >= n.decimals); not for floats.
__int128 ScaledMantissa(const ExprNumber& n, int decimals);
// q = a / b rounded half away from zero (b != 0).
__int128 DivideRounded(__int128 a, __int128 b);
