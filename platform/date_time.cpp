/*
 * Converts between calendar fields, day-fraction doubles and day-plus-millisecond timestamps, and
 * supplies the current time. Decoding turns the double into a timestamp rounded to whole
 * milliseconds, then splits that with integer arithmetic; encoding validates the fields and builds
 * the double directly. The Try functions report failure by returning false, and their throwing
 * counterparts wrap them and raise EConvertError. The current time comes from one process-wide
 * replaceable clock, with the system's local time as the fallback when it is empty.
 */
#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

#include "platform/conversions.h"
#include "platform/exceptions.h"

namespace {

constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days from 0001-01-01 of a day number, as year, month, day. Day must be >= 1.
void DayToDate(int32_t dayNumber, int& year, int& month, int& day) {
  // Days in 1, 4, 100 and 400 years: 365, 1461, 36524 and 146097. The minus 1 drops a century
  // year's leap day, and the plus 1 restores it once in 400 years.
  constexpr int32_t D1 = 365;
  constexpr int32_t D4 = D1 * 4 + 1;
  constexpr int32_t D100 = D4 * 25 - 1;
  constexpr int32_t D400 = D100 * 4 + 1;
  // Day 693594 gives t = 693593: four 400-year cycles leave 109205, two centuries 36157, 24 leap
  // cycles 1093 and two years 363, so the year is 1601 + 200 + 96 + 2 = 1899. Taking off the 334
  // days up to November leaves 29, which is December 30.
  int32_t t = dayNumber - 1;
  int y = 1 + (t / D400) * 400;
  t %= D400;
  int32_t i = t / D100;
  int32_t d = t % D100;
  // Only the cycle's extra day gives a quotient of 4, e.g. t = 146096 for 0400-12-31; without the
  // step back it would become 0401-01-01.
  if (i == 4) {  // last day of a 400-year cycle
    i = 3;
    d += D100;
  }
  y += i * 100;
  y += (d / D4) * 4;
  d %= D4;
  i = d / D1;
  d %= D1;
  if (i == 4) {  // last day of a leap cycle
    i = 3;
    d += D1;
  }
  y += i;
  const int* table = kMonthDays[IsLeapYear(y) ? 1 : 0];
  int m = 0;
  while (d >= table[m]) {
    d -= table[m];
    ++m;
  }
  year = y;
  month = m + 1;
  day = d + 1;
}

std::string TimeStampText(const TTimeStamp& ts) {
  return "'" + IntToStr(ts.Date) + "." + IntToStr(ts.Time) + "' is not a valid timestamp";
}

std::string DateTimeText(TDateTime value) {
  return "'" + FloatToStr(value) + "' is not a valid date and time";
}

TDateTime SystemNow() {
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  int msec = static_cast<int>(ms % 1000);
  // Before 1970 the remainder can be negative: -1 ms becomes second -1 plus 999 ms, because
  // TryEncodeTime refuses negative milliseconds.
  if (msec < 0) {
    msec += 1000;
    --secs;
  }
  std::tm local{};
  localtime_r(&secs, &local);
  TDateTime d = 0, t = 0;
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, d)) return 0;
  // TryEncodeTime refuses 60, which would leave t at 0 and report midnight.
  int sec = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
  TryEncodeTime(local.tm_hour, local.tm_min, sec, msec, t);
  return d + t;
}

// An empty function stands for the system clock. The static is built on first use, so it is ready
// even for another static's initializer.
ClockFunc& Clock() {
  static ClockFunc clock;
  return clock;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryDateTimeToTimeStamp(TDateTime value, TTimeStamp& ts) {
  // The time of day counts forwards from midnight also for negative values;
  // rounding to whole milliseconds may carry into the next day.
  if (!std::isfinite(value)) return false;
  if (value < -3.0e6 || value > 3.0e6) return false;  // far outside any day number
  const int64_t ms = std::llround(value * MSecsPerDay);
  // -1.25 is -108000000 ms, so days is -1 and rem is -21600000; dropping the sign of rem yields
  // day 693593 at 06:00.
  const int64_t days = ms / MSecsPerDay;  // truncated, as the runtime does
  const int64_t rem = ms % MSecsPerDay;
  const int64_t date = DateDelta + days;
  if (date < MinDateTimeStampDate || date > MaxDateTimeStampDate) return false;
  ts.Date = static_cast<int32_t>(date);
  ts.Time = static_cast<int32_t>(rem < 0 ? -rem : rem);
  return true;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp ts;
  if (!TryDateTimeToTimeStamp(value, ts)) throw EConvertError(DateTimeText(value));
  return ts;
}

bool TryTimeStampToDateTime(const TTimeStamp& ts, TDateTime& value) {
  if (ts.Time < 0 || ts.Time >= MSecsPerDay || ts.Date < MinDateTimeStampDate ||
      ts.Date > MaxDateTimeStampDate)
    return false;
  // Day 693593 with 21600000 ms gives -86400000 - 21600000 = -108000000, which is -1.25 again.
  // Widening must come before the multiplication, which would overflow 32 bits.
  int64_t ms = static_cast<int64_t>(ts.Date - DateDelta) * MSecsPerDay;
  // Before 1899-12-30 the fraction is subtracted: -1.25 is the day before, 06:00.
  ms = ms >= 0 ? ms + ts.Time : ms - ts.Time;
  value = static_cast<double>(ms) / MSecsPerDay;
  return true;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  TDateTime value;
  if (!TryTimeStampToDateTime(ts, value)) throw EConvertError(TimeStampText(ts));
  return value;
}

int64_t TimeStampToMSecs(const TTimeStamp& ts) {
  if (ts.Time < 0 || ts.Time >= MSecsPerDay || ts.Date < MinDateTimeStampDate ||
      ts.Date > MaxDateTimeStampDate)
    throw EConvertError(TimeStampText(ts));
  return static_cast<int64_t>(ts.Date) * MSecsPerDay + ts.Time;
}

// Day numbers start at 1, so the smallest accepted count is 86400000, and 0 is refused.
TTimeStamp MSecsToTimeStamp(int64_t msecs) {
  TTimeStamp ts;
  const int64_t date = msecs / MSecsPerDay;
  const int64_t time = msecs % MSecsPerDay;
  if (msecs < 0 || date < MinDateTimeStampDate || date > MaxDateTimeStampDate) {
    // Clamped only for the error text, since a huge count has a day number beyond int32.
    ts.Date = static_cast<int32_t>(date < INT32_MIN ? INT32_MIN : date > INT32_MAX ? INT32_MAX : date);
    ts.Time = static_cast<int32_t>(time);
    throw EConvertError(TimeStampText(ts));
  }
  ts.Date = static_cast<int32_t>(date);
  ts.Time = static_cast<int32_t>(time);
  return ts;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  DayToDate(DateTimeToTimeStamp(value).Date, year, month, day);
}

// 45296789 ms is 12:34:56.789: it holds 754 whole minutes, and 754 % 60 = 34.
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  const int32_t t = DateTimeToTimeStamp(value).Time;
  hour = t / 3600000;
  min = t / 60000 % 60;
  sec = t / 1000 % 60;
  msec = t % 1000;
}

// Takes date and time from one timestamp, so a rounding carry past midnight shows in both.
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec) {
  const TTimeStamp ts = DateTimeToTimeStamp(value);
  DayToDate(ts.Date, year, month, day);
  hour = ts.Time / 3600000;
  min = ts.Time / 60000 % 60;
  sec = ts.Time / 1000 % 60;
  msec = ts.Time % 1000;
}

// Day 1 is a Monday and gives 2; 693594 % 7 = 6 gives 7, a Saturday.
int DayOfWeek(TDateTime value) { return DateTimeToTimeStamp(value).Date % 7 + 1; }

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInAMonth(year, month);
}

bool IsValidTime(int hour, int min, int sec, int msec) {
  return hour >= 0 && hour < 24 && min >= 0 && min < 60 && sec >= 0 && sec < 60 && msec >= 0 &&
         msec < 1000;
}

// Writes value only on success. For 2000-03-01 the month loop reaches 1 + 31 + 29 = 61, the 1999
// full years add 730119, and 730180 - 693594 = 36586.
bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (!IsValidDate(year, month, day)) return false;
  const int* table = kMonthDays[IsLeapYear(year) ? 1 : 0];
  int32_t days = day;
  for (int m = 0; m < month - 1; ++m) days += table[m];
  const int32_t y = year - 1;
  days += y * 365 + y / 4 - y / 100 + y / 400;  // day number, 1 = 0001-01-01
  value = static_cast<double>(days - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value;
  if (!TryEncodeDate(year, month, day, value))
    throw EConvertError("Invalid argument to date encode");
  return value;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
  if (!IsValidTime(hour, min, sec, msec)) return false;
  value = static_cast<double>(hour * 3600000 + min * 60000 + sec * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime value;
  if (!TryEncodeTime(hour, min, sec, msec, value))
    throw EConvertError("Invalid argument to time encode");
  return value;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return value - std::trunc(value); }

TDateTime Now() {
  const ClockFunc& clock = Clock();
  return clock ? clock() : SystemNow();
}

// Date and Time each read the clock anew; when both parts must belong together, take them from a
// single Now().
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

ClockFunc SetClock(ClockFunc clock) {
  ClockFunc old = std::move(Clock());
  Clock() = std::move(clock);
  return old;
}

ClockGuard::ClockGuard(TDateTime fixed) : saved_(SetClock([fixed] { return fixed; })) {}

ClockGuard::ClockGuard(ClockFunc clock) : saved_(SetClock(std::move(clock))) {}

// Nested guards must end in reverse order of creation, or the wrong clock stays installed.
ClockGuard::~ClockGuard() { SetClock(std::move(saved_)); }
