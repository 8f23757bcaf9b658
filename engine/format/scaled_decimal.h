// ScaledDecimal: the stored form of decimal values (records, keys, parameter
// records). One signed 64-bit integer whose decimal digits are the value's
// integer digits, exactly d fraction digits, then one digit giving d (0..9):
// 12.34 with d = 2 is 12342, -12.34 is -12342, 0 with d = 2 is 2.
// The magnitude stays below 10^15, so a value has at most 14 digits.
//
// Encoding and decoding use exact integer arithmetic and never depend on the
// format settings or the process locale. A value that does not fit (its
// encoding would reach 10^15, or d is above 9) is an overflow: the Try- forms
// return false, the others throw EScaledDecimalOverflow. Callers map it to
// their own error.
//
// Also here: the rounding helpers (half away from zero) and the small
// minimum and maximum helpers used across the engine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/conversions.h"
#include "platform/exceptions.h"

using ScaledDecimal = int64_t;

inline constexpr uint8_t MaxScaledDecimals = 9;
inline constexpr int64_t ScaledDecimalLimit = 1'000'000'000'000'000;  // 10^15, exclusive

class EScaledDecimalOverflow : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

// Value rounded half away from zero to `decimals` places. The double is taken
// at its shortest round-trip decimal form first, so 12.345 encodes as 12.35.
// NaN and infinities are overflows.
bool TryEncodeFloatDecimal(uint8_t decimals, double value, ScaledDecimal& result);
ScaledDecimal EncodeFloatDecimal(uint8_t decimals, double value);
// The double nearest to the decoded value. Never fails.
double DecodeFloatDecimal(ScaledDecimal value);

// Currency is rounded to at most 4 places first (half away from zero), then
// written with `decimals` places: (6, 1.23456789) gives 12346006.
bool TryEncodeCurrencyDecimal(uint8_t decimals, Currency value, ScaledDecimal& result);
ScaledDecimal EncodeCurrencyDecimal(uint8_t decimals, Currency value);
// More than 4 decimals are rounded half away from zero to 4. Fails only for a
// stored integer far beyond the encoding's range.
bool TryDecodeCurrencyDecimal(ScaledDecimal value, Currency& result);
Currency DecodeCurrencyDecimal(ScaledDecimal value);

// Half away from zero to `decimals` places (taking the double at its shortest
// decimal form); a value too large to carry that many places is returned as it is.
double RoundFloatDecimals(uint8_t decimals, double value);
// Half away from zero to min(decimals, 4) places. Throws EScaledDecimalOverflow
// when rounding up would leave the currency range.
Currency RoundCurrencyDecimals(uint8_t decimals, Currency value);
// Without the fraction (towards zero).
double TruncFloat(double value);
Currency TruncCurrency(Currency value);
// base^exponent by repeated multiplication (exponent 0 gives 1); the currency
// form rounds each product to 4 places and throws EScaledDecimalOverflow when
// it leaves the currency range.
long double PowerFloat(uint8_t exponent, long double base);
Currency PowerCurrency(uint8_t exponent, Currency base);

// "##############0", then "." and `decimals` zeros when decimals > 0.
std::string DecimalFormatMask(uint8_t decimals);

// The larger or the smaller of two values.
inline int32_t MaxInteger(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t MinInteger(int32_t a, int32_t b) { return a < b ? a : b; }
inline uint16_t MaxWord(uint16_t a, uint16_t b) { return a > b ? a : b; }
inline uint16_t MinWord(uint16_t a, uint16_t b) { return a < b ? a : b; }
inline int16_t MaxSmallInt(int16_t a, int16_t b) { return a > b ? a : b; }
inline int16_t MinSmallInt(int16_t a, int16_t b) { return a < b ? a : b; }
inline int64_t MaxInt64(int64_t a, int64_t b) { return a > b ? a : b; }
inline int64_t MinInt64(int64_t a, int64_t b) { return a < b ? a : b; }
inline double MaxFloat(double a, double b) { return a > b ? a : b; }
inline double MinFloat(double a, double b) { return a < b ? a : b; }
inline uint8_t MaxByte(uint8_t a, uint8_t b) { return a > b ? a : b; }
