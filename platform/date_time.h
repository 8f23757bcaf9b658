// Dates and times of the runtime stand-in.
//
// TDateTime: days since 1899-12-30 (0.0) with the time of day as the fraction;
// for negative values the fraction still counts forwards from midnight
// (-1.25 is 1899-12-29 06:00). Valid range: 0001-01-01 to 9999-12-31.
//
// TTimeStamp: Date is the day number with 1 = 0001-01-01 (693594 = 1899-12-30),
// Time the milliseconds since midnight. As one 64-bit count a timestamp is
// Date * 86'400'000 + Time (TimeStampToMSecs).
#pragma once

#include <cstdint>
#include <functional>

using TDateTime = double;

struct TTimeStamp {
  int32_t Time = 0;  // ms since midnight, 0..86'399'999
  int32_t Date = 0;  // days, 1 = 0001-01-01
};

inline constexpr int32_t DateDelta = 693594;  // days from 0001-01-01 (day 1) to 1899-12-30
inline constexpr int32_t HoursPerDay = 24;
inline constexpr int32_t MinsPerDay = 24 * 60;
inline constexpr int32_t SecsPerDay = 24 * 60 * 60;
inline constexpr int32_t MSecsPerDay = 24 * 60 * 60 * 1000;
inline constexpr int32_t MinDateTimeStampDate = 1;        // 0001-01-01
inline constexpr int32_t MaxDateTimeStampDate = 3652059;  // 9999-12-31
inline constexpr double MinDateTime = -693593.0;          // 0001-01-01 00:00
inline constexpr double MaxDateTime = 2958465.99999999;   // 9999-12-31 23:59:59.999

bool IsLeapYear(int year);
// Days of month (1..12) in year; 0 for a month out of range.
int DaysInAMonth(int year, int month);

// Throw EConvertError on a value outside the range.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);
int64_t TimeStampToMSecs(const TTimeStamp& ts);  // Date * 86'400'000 + Time
TTimeStamp MSecsToTimeStamp(int64_t msecs);      // throws EConvertError if out of range

// Non-throwing forms: false when the value is outside the range (or not finite).
bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp& ts);
bool TryTimeStampToDateTime(const TTimeStamp& ts, TDateTime& value);

// Calendar parts. DecodeDate of a value out of range throws EConvertError;
// EncodeDate of an invalid date (e.g. 2023-02-31) throws EConvertError.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec);
int DayOfWeek(TDateTime value);  // 1 = Sunday .. 7 = Saturday
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int min, int sec, int msec);

// The integer part of a value (its day, truncated towards zero as the runtime
// does) and the fraction (its time of day).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// The clock. Now/Date/Time read the current clock; tests replace it.
using ClockFunc = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Installs a clock (an empty one restores the system clock). Returns the old one.
ClockFunc SetClock(ClockFunc clock);

// Fixes the clock at a value for the life of the guard.
class ClockGuard {
 public:
  explicit ClockGuard(TDateTime fixed);
  explicit ClockGuard(ClockFunc clock);
  ~ClockGuard();
  ClockGuard(const ClockGuard&) = delete;
  ClockGuard& operator=(const ClockGuard&) = delete;

 private:
  ClockFunc saved_;
};
