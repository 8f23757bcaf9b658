/*
 * Converts doubles and fixed-point currency to and from an integer that carries its own count of
 * decimals, and rounds, truncates and raises both kinds. Rounding works on unsigned magnitudes
 * with the sign kept apart, so halves move away from zero for either sign. Encoding scales the
 * magnitude to an integer, then Pack checks the range and appends the decimals digit; decoding
 * starts at Unpack. The throwing forms wrap the Try- forms.
 */
#include "engine/format/scaled_decimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};
constexpr int kMaxPow10 = 18;

// Powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Largest digit count (without the decimals digit): the encoding stays below 10^15.
constexpr uint64_t kMaxDigitsValue = 100'000'000'000'000ull;  // 10^14, exclusive
constexpr uint64_t kInt64Magnitude = uint64_t(1) << 63;       // |INT64_MIN|

// Negates in unsigned arithmetic because -INT64_MIN would overflow int64_t; the result there is
// 2^63.
uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Signed value of a magnitude; false when it does not fit in int64.
bool ToSigned(uint64_t magnitude, bool negative, int64_t& out) {
  if (negative) {
    if (magnitude > kInt64Magnitude) return false;
    out = static_cast<int64_t>(0 - magnitude);  // wraps to INT64_MIN for 2^63
    return true;
  }
  if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  out = static_cast<int64_t>(magnitude);
  return true;
}

// |value| x 10^decimals rounded half away from zero, taking the double at its
// shortest round-trip decimal form. False when the result reaches 10^18.
bool ScaledMagnitude(double value, int decimals, uint64_t& out) {
  char buf[64];
  // Without a precision argument to_chars writes the fewest digits that read back as the same
  // double, at most 17, so 12.345 yields 1.2345e+01.
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  // "d.ddde+XX": collect the digits and the exponent.
  char digits[32];
  int count = 0;
  const char* p = buf;
  for (; p < res.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[count++] = *p;
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
  if (count == 1 && digits[0] == '0') {
    out = 0;
    return true;
  }
  // value x 10^decimals = digits x 10^shift
  const int shift = exponent - (count - 1) + decimals;
  if (shift >= 0) {
    // count + shift is the digit count of the result; at most 18 keeps it below 10^18 and the
    // index inside kPow10.
    if (count + shift > kMaxPow10) return false;
    uint64_t n = 0;
    for (int i = 0; i < count; ++i) n = n * 10 + uint64_t(digits[i] - '0');
    out = n * kPow10[shift];
    return true;
  }
  // For 12.345 with 2 decimals the digits are 12345, the exponent 1 and shift -1, so keep is 4:
  // 1234 is read and the next digit, 5, makes it 1235.
  const int keep = count + shift;  // digits before the rounding digit
  // Below a tenth of the last place, so zero. keep == 0 goes on, as the first digit may still
  // round up: 0.005 with 2 decimals gives 1.
  if (keep < 0) {
    out = 0;
    return true;
  }
  if (keep > kMaxPow10) return false;
  uint64_t n = 0;
  for (int i = 0; i < keep; ++i) n = n * 10 + uint64_t(digits[i] - '0');
  if (digits[keep] >= '5') ++n;
  if (n >= kPow10[kMaxPow10]) return false;
  out = n;
  return true;
}

// Rounds a currency magnitude half away from zero to `places` (0..4) places.
uint64_t RoundCurrencyMagnitude(uint64_t magnitude, int places) {
  const uint64_t unit = kPow10[4 - places];
  // With places 2 the unit is 100: 12350 becomes 12400, 12349 becomes 12300. The sum cannot wrap,
  // as a magnitude is at most 2^63.
  return (magnitude + unit / 2) / unit * unit;
}

bool Pack(uint64_t digitsValue, uint8_t decimals, bool negative, ScaledDecimal& result) {
  if (digitsValue >= kMaxDigitsValue) return false;
  const auto packed = static_cast<int64_t>(digitsValue * 10 + decimals);
  // A negative value that rounded to zero is stored as plain zero: -0.001 with 2 decimals gives 2,
  // not -2.
  result = negative && digitsValue != 0 ? -packed : packed;
  return true;
}

void Unpack(ScaledDecimal value, uint64_t& digitsValue, int& decimals, bool& negative) {
  const uint64_t magnitude = Magnitude(value);
  digitsValue = magnitude / 10;
  decimals = static_cast<int>(magnitude % 10);
  negative = value < 0;
}

[[noreturn]] void ThrowOverflow() { throw EScaledDecimalOverflow("Decimal value out of range"); }

}  // namespace

bool TryEncodeFloatDecimal(uint8_t decimals, double value, ScaledDecimal& result) {
  if (decimals > MaxScaledDecimals || !std::isfinite(value)) return false;
  uint64_t n = 0;
  if (!ScaledMagnitude(value, decimals, n)) return false;
  return Pack(n, decimals, value < 0, result);
}

ScaledDecimal EncodeFloatDecimal(uint8_t decimals, double value) {
  ScaledDecimal result = 0;
  if (!TryEncodeFloatDecimal(decimals, value, result)) ThrowOverflow();
  return result;
}

double DecodeFloatDecimal(ScaledDecimal value) {
  uint64_t n = 0;
  int decimals = 0;
  bool negative = false;
  Unpack(value, n, decimals, negative);
  if (n == 0) return 0.0;
  // Below 2^53 both operands are exact, so the quotient is correctly rounded.
  const double magnitude = static_cast<double>(n) / kExactPow10[decimals];
  return negative ? -magnitude : magnitude;
}

bool TryEncodeCurrencyDecimal(uint8_t decimals, Currency value, ScaledDecimal& result) {
  if (decimals > MaxScaledDecimals) return false;
  const uint64_t magnitude = Magnitude(value);
  uint64_t n = 0;
  if (decimals <= 4) {
    n = RoundCurrencyMagnitude(magnitude, decimals) / kPow10[4 - decimals];
  } else {
    const uint64_t factor = kPow10[decimals - 4];
    // Tested before multiplying so that the product cannot wrap; the division of powers of ten is
    // exact, so the product stays below 10^14.
    if (magnitude >= kMaxDigitsValue / factor) return false;
    n = magnitude * factor;
  }
  return Pack(n, decimals, value < 0, result);
}

ScaledDecimal EncodeCurrencyDecimal(uint8_t decimals, Currency value) {
  ScaledDecimal result = 0;
  if (!TryEncodeCurrencyDecimal(decimals, value, result)) ThrowOverflow();
  return result;
}

bool TryDecodeCurrencyDecimal(ScaledDecimal value, Currency& result) {
  uint64_t n = 0;
  int decimals = 0;
  bool negative = false;
  Unpack(value, n, decimals, negative);
  uint64_t magnitude = 0;
  if (decimals <= 4) {
    const uint64_t factor = kPow10[4 - decimals];
    // Keeps the product at or below 2^63; ToSigned then accepts 2^63 itself only for a negative
    // value.
    if (n > kInt64Magnitude / factor) return false;
    magnitude = n * factor;
  } else {
    const uint64_t unit = kPow10[decimals - 4];
    // 12345678 with 6 decimals has unit 100, and the remainder 78 lifts 123456 to 123457.
    magnitude = n / unit + (n % unit >= unit / 2 ? 1 : 0);
  }
  return ToSigned(magnitude, negative, result);
}

Currency DecodeCurrencyDecimal(ScaledDecimal value) {
  Currency result = 0;
  if (!TryDecodeCurrencyDecimal(value, result)) ThrowOverflow();
  return result;
}

double RoundFloatDecimals(uint8_t decimals, double value) {
  if (value == 0.0) return 0.0;
  if (!std::isfinite(value)) return value;
  uint64_t n = 0;
  // Beyond 2^53 a double has no digits left to round at these places.
  if (!ScaledMagnitude(value, decimals, n) || n >= (uint64_t(1) << 53)) return value;
  // Returns plain zero so that a small negative value does not become -0.0.
  if (n == 0) return 0.0;
  double magnitude = 0.0;
  if (decimals <= 22) {
    magnitude = static_cast<double>(n) / kExactPow10[decimals];  // both exact: correctly rounded
  } else {
    // Above 10^22 the power is not exact in a double and a division could round twice, so the
    // decimal text is parsed instead. Eight bytes are held back for the exponent part.
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf - 8, n);
    *res.ptr++ = 'e';
    *res.ptr++ = '-';
    res = std::to_chars(res.ptr, buf + sizeof buf, static_cast<int>(decimals));
    std::from_chars(buf, res.ptr, magnitude);
  }
  return value < 0 ? -magnitude : magnitude;
}

Currency RoundCurrencyDecimals(uint8_t decimals, Currency value) {
  const int places = decimals > 4 ? 4 : decimals;
  Currency result = 0;
  if (!ToSigned(RoundCurrencyMagnitude(Magnitude(value), places), value < 0, result)) ThrowOverflow();
  return result;
}

double TruncFloat(double value) { return std::trunc(value); }

// The remainder takes the sign of value, so the result moves towards zero for either sign.
Currency TruncCurrency(Currency value) { return value - value % CurrencyScale; }

long double PowerFloat(uint8_t exponent, long double base) {
  long double result = 1.0L;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

Currency PowerCurrency(uint8_t exponent, Currency base) {
  __int128 result = CurrencyScale;
  for (int i = 0; i < exponent; ++i) {
    const __int128 product = result * base;
    const __int128 magnitude = product < 0 ? -product : product;
    // Each product carries the scale twice, so one is divided out: with a scale of 10000, 1.5
    // squared is 15000 x 15000 / 10000 = 22500.
    const __int128 rounded = (magnitude + CurrencyScale / 2) / CurrencyScale;
    result = product < 0 ? -rounded : rounded;
    // Checked at each step: with both factors in the int64 range the next product stays within
    // 2^126 and cannot overflow __int128.
    if (result > std::numeric_limits<int64_t>::max() || result < std::numeric_limits<int64_t>::min())
      ThrowOverflow();
  }
  return static_cast<Currency>(result);
}

std::string DecimalFormatMask(uint8_t decimals) {
  std::string mask = "##############0";
  if (decimals > 0) {
    mask += '.';
    mask.append(decimals, '0');
  }
  return mask;
}
