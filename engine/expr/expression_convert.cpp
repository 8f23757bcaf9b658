/*
 * Converts one stored value in two stages: a numeric source is read into an ExprNumber, either a
 * float or a mantissa with a count of decimals, and that number is then written in the target's
 * form. Date and timestamp pairs take a separate route, worked out on day and millisecond counts.
 * The rounding status found on the way is handed to the storing step, which replaces it by a range
 * status when the value has to be clamped. Nothing is kept between calls.
 */
#include "engine/expr/expression_convert.h"

#include <cmath>
#include <cstring>

#include "engine/expr/expression_numbers.h"
#include "engine/expr/expression_types.h"
#include "engine/format/le_codec.h"
#include "engine/format/scaled_decimal.h"

namespace {

constexpr int64_t MSecsPerDay64 = 86'400'000;

// Integer range of an integer type.
void IntegerRange(FieldTypeCode type, int64_t& lo, int64_t& hi) {
  if (type == fcSmallInt) {
    lo = -32768;
    hi = 32767;
  } else if (type == fcWord) {
    lo = 0;
    hi = 65535;
  } else {
    // Any other type gets the 32-bit range, so callers must pass one of the three integer types.
    lo = INT32_MIN;
    hi = INT32_MAX;
  }
}

void WriteInteger(FieldTypeCode type, int64_t v, uint8_t* out) {
  if (type == fcInteger)
    le::PutI32(out, static_cast<int32_t>(v));
  else
    le::PutU16(out, static_cast<uint16_t>(v));  // i16 or u16, in range
}

// Clamps a whole value into range; rounding tells which way a fraction went.
[[nodiscard]] ConvertStatus StoreInteger(FieldTypeCode type, __int128 whole, ConvertStatus rounding,
                           uint8_t* out) {
  int64_t lo, hi;
  IntegerRange(type, lo, hi);
  // A range status replaces the rounding status. For fcSmallInt, 32767.5 arrives as 32767 and
  // stays RoundedDown, while 32768 is written as 32767 with AboveRange.
  if (whole > hi) {
    WriteInteger(type, hi, out);
    return ConvertStatus::AboveRange;
  }
  if (whole < lo) {
    WriteInteger(type, lo, out);
    return ConvertStatus::BelowRange;
  }
  WriteInteger(type, static_cast<int64_t>(whole), out);
  return rounding;
}

[[nodiscard]] ConvertStatus ToInteger(const ExprNumber& n, FieldTypeCode type, uint8_t* out) {
  if (n.form == ExprNumber::Float) {
    if (std::isnan(n.real)) return ConvertStatus::NotConverted;
    double t = std::trunc(n.real);
    ConvertStatus rounding = t < n.real   ? ConvertStatus::RoundedDown
                             : t > n.real ? ConvertStatus::RoundedUp
                                          : ConvertStatus::Exact;
    // Casting a double beyond the int64 range is undefined, so huge values and infinities are
    // swapped for an int64 extreme, which lies outside every target range and is clamped.
    if (t > 1e18) return StoreInteger(type, static_cast<__int128>(INT64_MAX), rounding, out);
    if (t < -1e18) return StoreInteger(type, static_cast<__int128>(INT64_MIN), rounding, out);
    return StoreInteger(type, static_cast<int64_t>(t), rounding, out);
  }
  __int128 p = PowerOfTen(n.decimals);
  // Division truncates towards zero and the remainder keeps the mantissa's sign: -5.5 (mantissa
  // -55, one decimal) gives whole -5 and rest -5, hence RoundedUp.
  __int128 whole = n.mantissa / p, rest = n.mantissa % p;
  ConvertStatus rounding = rest > 0   ? ConvertStatus::RoundedDown
                           : rest < 0 ? ConvertStatus::RoundedUp
                                      : ConvertStatus::Exact;
  return StoreInteger(type, whole, rounding, out);
}

[[nodiscard]] ConvertStatus StoreDecimal(__int128 mantissa, int decimals, ConvertStatus rounding, uint8_t* out) {
  ScaledDecimal encoded;
  if (EncodeDecimal(mantissa, decimals, encoded)) {
    le::PutU64(out, static_cast<uint64_t>(encoded));
    return rounding;
  }
  __int128 limit = (ScaledDecimalLimit - 1 - decimals) / 10;  // largest mantissa
  // The minimum is the negated maximum, so one limit serves both signs.
  EncodeDecimal(mantissa > 0 ? limit : -limit, decimals, encoded);
  le::PutU64(out, static_cast<uint64_t>(encoded));
  return mantissa > 0 ? ConvertStatus::AboveRange : ConvertStatus::BelowRange;
}

[[nodiscard]] ConvertStatus ToDecimal(const ExprNumber& n, int decimals, uint8_t* out) {
  // A source that is not a float is an integer here, because ConvertValue refuses equal types.
  // Scaling it loses nothing: 12 with two decimals becomes mantissa 1200.
  if (n.form != ExprNumber::Float)
    return StoreDecimal(n.mantissa * PowerOfTen(decimals), decimals, ConvertStatus::Exact, out);
  if (std::isnan(n.real)) return ConvertStatus::NotConverted;
  ScaledDecimal encoded;
  // When the float cannot be encoded, a mantissa of 10^20, too large for 64 bits, sends
  // StoreDecimal into its clamping branch, which supplies the range status.
  if (!TryEncodeFloatDecimal(static_cast<uint8_t>(decimals), n.real, encoded))
    return StoreDecimal(n.real > 0 ? PowerOfTen(20) : -PowerOfTen(20), decimals,
                        ConvertStatus::Exact, out);
  le::PutU64(out, static_cast<uint64_t>(encoded));
  // Decoding what was just written and comparing it with the source shows which way the encoding
  // rounded.
  double back = DecodeFloatDecimal(encoded);
  return back < n.real   ? ConvertStatus::RoundedDown
         : back > n.real ? ConvertStatus::RoundedUp
                         : ConvertStatus::Exact;
}

}  // namespace

[[nodiscard]] ConvertStatus ConvertValue(const ExpressionValue& source, const uint8_t* sourceValue,
                           const ExpressionValue& target, uint8_t* targetValue) {
  FieldTypeCode from = source.DataType, to = target.DataType;
  if (to == fcDate && from == fcTimestamp) {
    double ms = le::GetF64(sourceValue);
    if (std::isnan(ms)) return ConvertStatus::NotConverted;
    // The bound keeps llround within int64 and the day within i32: 1e17 ms is about 1.16 billion
    // days.
    if (ms >= 1e17 || ms <= -1e17) {
      le::PutI32(targetValue, ms > 0 ? INT32_MAX : INT32_MIN);
      return ms > 0 ? ConvertStatus::AboveRange : ConvertStatus::BelowRange;
    }
    int64_t whole = std::llround(ms);
    int64_t day = whole / MSecsPerDay64;
    // Division truncates towards zero, so a negative remainder means the previous day: -1 ms gives
    // 0, then day -1.
    if (whole % MSecsPerDay64 < 0) --day;
    le::PutI32(targetValue, static_cast<int32_t>(day));
    // The comparison uses the unrounded milliseconds. 86399999.6 rounds to 86400000, so day 1 is
    // written and its midnight lies above the source: RoundedUp.
    double midnight = static_cast<double>(day * MSecsPerDay64);
    return midnight < ms   ? ConvertStatus::RoundedDown
           : midnight > ms ? ConvertStatus::RoundedUp
                           : ConvertStatus::Exact;
  }
  if (to == fcTimestamp && from == fcDate) {
    // Exact for every i32 day: 86'400'000 is 1024 x 84'375, so the product needs at most 48
    // significant bits and a double holds 53.
    le::PutF64(targetValue, static_cast<double>(le::GetI32(sourceValue)) * MSecsPerDay64);
    return ConvertStatus::Exact;
  }
  // Equal types are refused as well, even two decimals of different Scale.
  if (!IsNumericType(from) || !IsNumericType(to) || from == to) return ConvertStatus::NotConverted;
  // Read the source through a value area of its own type.
  ExpressionValue v;
  v.DataType = from;
  // Only the bytes of the source type are read, so sourceValue may point at a field inside a
  // record. The NULL flag of source is not looked at; callers must deal with NULL first.
  std::memcpy(v.Value.data(), sourceValue, FixedTypeSize(from));
  ExprNumber n = *ReadNumber(v);
  if (to == fcFloat) {
    le::PutF64(targetValue, NumberAsDouble(n));
    return ConvertStatus::Exact;
  }
  if (to == fcBCD) return ToDecimal(n, target.Scale > MaxScaledDecimals ? MaxScaledDecimals : target.Scale, targetValue);
  return ToInteger(n, to, targetValue);
}
