/*
 * Reads operands into ExprNumber and supplies the 128-bit integer steps that keep decimals exact.
 * ReadNumber unpacks stored decimals through DecodeDecimal, ScaledMantissa brings two numbers to
 * the same places, and EncodeDecimal packs a result again. NumberAsDouble leaves this exact path
 * for float work.
 */
#include "engine/expr/expression_numbers.h"

#include "engine/expr/expression_types.h"

std::optional<ExprNumber> ReadNumber(const ExpressionValue& v) {
  if (!IsNumericType(v.DataType)) return std::nullopt;
  ExprNumber n;
  bool null = IsNullValue(v);
  switch (v.DataType) {
    case fcSmallInt:
      n.integer = null ? 0 : GetValueI16(v);
      break;
    case fcWord:
      n.integer = null ? 0 : GetValueU16(v);
      break;
    case fcInteger:
      n.integer = null ? 0 : GetValueI32(v);
      break;
    case fcFloat:
      n.form = ExprNumber::Float;
      n.real = null ? 0.0 : GetValueF64(v);
      return n;
    default:  // fcBCD
      n.form = ExprNumber::Decimal;
      n.raw = null ? 0 : GetValueI64(v);
      DecodeDecimal(n.raw, n.mantissa, n.decimals);
      return n;
  }
  // Lets an integer take part in decimal arithmetic as a mantissa with 0 places.
  n.mantissa = n.integer;
  return n;
}

__int128 PowerOfTen(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The last digit of the magnitude is the number of places: 12502 gives mantissa 1250 and 2 places,
// which is 12.50.
void DecodeDecimal(ScaledDecimal value, __int128& mantissa, int& decimals) {
  __int128 magnitude = value < 0 ? -static_cast<__int128>(value) : static_cast<__int128>(value);
  decimals = static_cast<int>(magnitude % 10);
  mantissa = magnitude / 10;
  if (value < 0) mantissa = -mantissa;
}

// On false, result keeps its old content.
bool EncodeDecimal(__int128 mantissa, int decimals, ScaledDecimal& result) {
  __int128 magnitude = mantissa < 0 ? -mantissa : mantissa;
  if (decimals < 0 || decimals > MaxScaledDecimals || magnitude * 10 + decimals >= ScaledDecimalLimit)
    return false;
  __int128 encoded = magnitude * 10 + decimals;
  result = static_cast<ScaledDecimal>(mantissa < 0 ? -encoded : encoded);
  return true;
}

double NumberAsDouble(const ExprNumber& n) {
  switch (n.form) {
    case ExprNumber::Integer:
      return static_cast<double>(n.integer);
    case ExprNumber::Float:
      return n.real;
    default:
      return DecodeFloatDecimal(n.raw);
  }
}

__int128 ScaledMantissa(const ExprNumber& n, int decimals) {
  return n.mantissa * PowerOfTen(decimals - n.decimals);
}

__int128 DivideRounded(__int128 a, __int128 b) {
  __int128 q = a / b, r = a % b;
  if (r < 0) r = -r;
  __int128 bm = b < 0 ? -b : b;
  // The division above truncates towards zero, so a remainder of half the divisor or more moves q
  // outwards: -7 / 2 gives q -3 and r 1, then -4.
  if (2 * r >= bm) q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}
