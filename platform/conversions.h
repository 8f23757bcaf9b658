// Text <-> value conversions of the runtime stand-in. All of them follow the
// process-wide format settings (platform/format_settings.h) and never the C
// locale: Qt calls setlocale, and the results must not drift.
//
// The throwing forms raise EConvertError with the runtime's texts, e.g.
//   "'abc' is not a valid integer value"
//   "'1e999' is not a valid floating point value"
//   "'31/02/2020' is not a valid date"
// The Try- forms return false instead and leave the result unspecified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/date_time.h"

// Currency: int64 scaled by 10'000 (1.2345 is 12345).
using Currency = int64_t;
inline constexpr int64_t CurrencyScale = 10000;

// Integers: optional blanks before, optional sign, decimal digits or a hex
// form ("$1F", "0x1F"); nothing else. Out of range is refused.
int32_t StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
bool TryStrToInt(std::string_view s, int32_t& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
int32_t StrToIntDef(std::string_view s, int32_t def);
std::string IntToStr(int64_t value);

// Floats: blanks around, optional sign, digits with the settings' decimal
// separator, optional exponent. "inf", "nan" and values beyond double's range
// are refused; an underflow becomes 0.
double StrToFloat(std::string_view s);
bool TryStrToFloat(std::string_view s, double& value);
// Same for the extended type (long double stands in for it; parsed as double).
long double StrToExtended(std::string_view s);
bool TryStrToExtended(std::string_view s, long double& value);
// General format, 15 significant digits: "0", "1.5", "-0.001", "1E15",
// "1.23456789012346E-5"; exponent form when the exponent is >= 15 or < -5.
// Not finite values give "INF", "-INF", "NAN".
std::string FloatToStr(long double value);

// Currency: like floats, rounded half away from zero to 4 decimals and range
// checked (|value| <= 922337203685477.5807).
Currency StrToCurr(std::string_view s);
bool TryStrToCurr(std::string_view s, Currency& value);
// Without trailing zeros: "12.5", "-0.0001", "3".
std::string CurrToStr(Currency value);
// Double <-> currency, rounded half away from zero to 4 decimals; refuses
// values out of range or not finite.
Currency FloatToCurr(long double value);
bool TryFloatToCurr(long double value, Currency& result);
long double CurrToFloat(Currency value);

// Dates and times in the settings' short date order and separators.
// A two-digit year is placed in the century window of the settings; a date
// without a year takes the current year (from the injectable clock).
TDateTime StrToDate(std::string_view s);
TDateTime StrToTime(std::string_view s);
TDateTime StrToDateTime(std::string_view s);
bool TryStrToDate(std::string_view s, TDateTime& value);
bool TryStrToTime(std::string_view s, TDateTime& value);
bool TryStrToDateTime(std::string_view s, TDateTime& value);

// Formats with the runtime's format specifiers:
//   c  short date, then long time unless the time is 0
//   d dd ddd dddd  day, two digits, short and long day names
//   ddddd dddddd   short and long date format
//   m mm mmm mmmm  month (minute right after h/hh), names
//   yy yyyy        year
//   h hh n nn s ss z zzz  hour, minute, second, millisecond
//   t tt           short and long time format
//   am/pm a/p ampm 12-hour clock markers
//   / :            date and time separators of the settings
//   'x' "x"        literal text
// Empty format means "c". Values out of range throw EConvertError.
std::string DateTimeToString(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string DateToStr(TDateTime value);      // short date format
std::string TimeToStr(TDateTime value);      // long time format
std::string DateTimeToStr(TDateTime value);  // "c"
