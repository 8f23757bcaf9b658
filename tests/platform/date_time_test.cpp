/*
 * Checks the conversions between calendar parts, TDateTime doubles and TTimeStamp pairs of day
 * number and milliseconds. Known dates go through a table, a walk over the whole range confirms
 * that the days follow one another, and further cases cover fractions, millisecond counts and
 * refused input. Day numbers run 693594 ahead of the whole part of a TDateTime, which links the
 * expected values. The last test replaces the clock through ClockGuard, whose scopes nest.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/exceptions.h"

namespace {

struct DayCase {
  int year, month, day;
  double dateTime;   // days since 1899-12-30
  int32_t dayNumber;  // 1 = 0001-01-01
};

// Both ends of the range, leap days and the days around zero. The last two columns differ by
// 693594, as in 45351 + 693594 = 738945. 1900-02-28 and 1900-03-01 are neighbours at 60 and 61
// because 1900 has no leap day.
const DayCase kDays[] = {
    {1, 1, 1, -693593, 1},
    {1, 12, 31, -693229, 365},
    {4, 2, 29, -692439, 1155},
    {1600, 2, 29, -109512, 584082},
    {1899, 12, 29, -1, 693593},
    {1899, 12, 30, 0, 693594},
    {1900, 1, 1, 2, 693596},
    {1900, 2, 28, 60, 693654},
    {1900, 3, 1, 61, 693655},
    {1970, 1, 1, 25569, 719163},
    {2000, 2, 29, 36585, 730179},
    {2024, 2, 29, 45351, 738945},
    {9999, 12, 31, 2958465, 3652059},
};

TEST(DateTime, EncodeDecodeTable) {
  for (const auto& c : kDays) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.dateTime);
    int y, m, d;
    DecodeDate(c.dateTime, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    const TTimeStamp ts = DateTimeToTimeStamp(c.dateTime);
    EXPECT_EQ(ts.Date, c.dayNumber);
    EXPECT_EQ(ts.Time, 0);
    EXPECT_EQ(TimeStampToDateTime(ts), c.dateTime);
  }
}

// Every day of the range decodes to the next calendar day of the one before
// and encodes back to itself.
TEST(DateTime, EveryDayRoundTrips) {
  // A made-up 0000-12-31 lets the first day, 0001-01-01, pass as the start of a new year.
  int py = 0, pm = 12, pd = 31;
  for (int32_t day = MinDateTimeStampDate; day <= MaxDateTimeStampDate; ++day) {
    const TDateTime value = TimeStampToDateTime(TTimeStamp{0, day});
    int y, m, d;
    DecodeDate(value, y, m, d);
    const bool nextDay = y == py && m == pm && d == pd + 1;
    // The tests of y and m come first, so DaysInAMonth is not asked about year 0 in the first
    // round.
    const bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == DaysInAMonth(py, pm);
    const bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << day << ": " << y << "-" << m << "-" << d;
    ASSERT_EQ(EncodeDate(y, m, d), value) << day;
    ASSERT_EQ(DateTimeToTimeStamp(value).Date, day);
    py = y, pm = m, pd = d;
  }
  EXPECT_EQ(py, 9999);
}

// Century years are leap only when divisible by 400, and three functions must agree on it.
TEST(DateTime, LeapYears) {
  const struct { int year; bool leap; } cases[] = {
      {1, false}, {4, true}, {100, false}, {400, true}, {1600, true}, {1700, false},
      {1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {9996, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInAMonth(c.year, 2), c.leap ? 29 : 28) << c.year;
    TDateTime v;
    EXPECT_EQ(TryEncodeDate(c.year, 2, 29, v), c.leap) << c.year;
  }
}

TEST(DateTime, InvalidPartsAreRefused) {
  // Each row breaks a single field. February 31, April 31 and 1900-02-29 are caught only by the
  // length of the month, not by a plain limit of 31.
  const int bad[][3] = {{0, 1, 1},    {10000, 1, 1}, {2020, 0, 1},  {2020, 13, 1},
                        {2020, 1, 0}, {2020, 1, 32}, {2020, 2, 31}, {2020, 4, 31},
                        {-1, 1, 1},   {2020, -1, 1}, {1900, 2, 29}};
  for (const auto& b : bad) {
    EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError) << b[0] << "-" << b[1] << "-" << b[2];
  }
  const int badTime[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000},
                            {-1, 0, 0, 0}, {0, 0, 0, -1}};
  for (const auto& b : badTime) EXPECT_THROW(EncodeTime(b[0], b[1], b[2], b[3]), EConvertError);
  try {
    EncodeDate(2020, 2, 31);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to date encode");
  }
}

// The whole part, cut towards zero, picks the day, and the size of the fraction gives the time
// even below zero. So -1.25 is day 693594 - 1 at 0.25 * 86400000 = 21600000 ms.
TEST(DateTime, TimeStampsOfFractions) {
  const struct { double value; int32_t date, time; } cases[] = {
      {0.5, 693594, 43200000},
      {-1.25, 693593, 21600000},  // the day before, 06:00
      {-0.25, 693594, 21600000},  // between -1 and 0: 1899-12-30, 06:00
      {1.0 / 86400000, 693594, 1},
      {MinDateTime, 1, 0},
      {-693593.5, 1, 43200000},
  };
  for (const auto& c : cases) {
    const TTimeStamp ts = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(ts.Date, c.date) << c.value;
    EXPECT_EQ(ts.Time, c.time) << c.value;
  }
  // The braces take Time before Date. Before 1899-12-30 the fraction is subtracted: -1 - 0.25 =
  // -1.25.
  EXPECT_EQ(TimeStampToDateTime({21600000, 693593}), -1.25);
  EXPECT_EQ(TimeStampToDateTime({43200000, 1}), -693593.5);

  // The last millisecond of the range does not carry into a day 3652060.
  const TDateTime last = EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999);
  // The sum is not exact in binary, so the time must be rounded to milliseconds and still give
  // 86399999, not a full day.
  const TTimeStamp ts = DateTimeToTimeStamp(last);
  EXPECT_EQ(ts.Date, MaxDateTimeStampDate);
  EXPECT_EQ(ts.Time, MSecsPerDay - 1);
  EXPECT_EQ(DateTimeToTimeStamp(TimeStampToDateTime(ts)).Time, MSecsPerDay - 1);
  int h, n, s, ms;
  DecodeTime(last, h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 235959999);
}

// The count is Date * 86400000 + Time. It needs int64_t, since even 30 days of milliseconds
// overflow a signed 32-bit integer.
TEST(DateTime, MillisecondCounts) {
  EXPECT_EQ(TimeStampToMSecs({0, DateDelta}), int64_t{693594} * 86400000);
  EXPECT_EQ(TimeStampToMSecs({MSecsPerDay - 1, MaxDateTimeStampDate}),
            int64_t{3652060} * 86400000 - 1);
  const TTimeStamp ts = MSecsToTimeStamp(int64_t{738945} * 86400000 + 3723004);
  EXPECT_EQ(ts.Date, 738945);
  EXPECT_EQ(ts.Time, 3723004);
  EXPECT_THROW(MSecsToTimeStamp(-1), EConvertError);
  EXPECT_THROW(MSecsToTimeStamp(int64_t{3652060} * 86400000), EConvertError);
  // Divided by the length of a day this is about 1.07e11, too large for an int32_t day number.
  EXPECT_THROW(MSecsToTimeStamp(std::numeric_limits<int64_t>::max()), EConvertError);
}

TEST(DateTime, OutOfRangeIsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The first two values lie one day outside each end. NaN fails every ordered comparison, and
  // 2.5e9 exceeds int32_t, so both must be refused before a cast to integer.
  for (double v : {-693594.0, 2958466.0, nan, inf, -inf, 1e300, -1e300, 2.5e9}) {
    EXPECT_THROW(DateTimeToTimeStamp(v), EConvertError) << v;
    int y, m, d;
    EXPECT_THROW(DecodeDate(v, y, m, d), EConvertError) << v;
    TTimeStamp ts;
    EXPECT_FALSE(TryDateTimeToTimeStamp(v, ts)) << v;
  }
  const TTimeStamp bad[] = {{0, 0}, {-1, 693594}, {MSecsPerDay, 693594}, {0, 3652060},
                            {0, std::numeric_limits<int32_t>::min()}};
  for (const auto& ts : bad) {
    EXPECT_THROW(TimeStampToDateTime(ts), EConvertError) << ts.Date << "." << ts.Time;
    EXPECT_THROW(TimeStampToMSecs(ts), EConvertError);
  }
  try {
    TimeStampToDateTime({-1, 5});
    FAIL();
  } catch (const EConvertError& e) {
    // The text shows Date before Time, the reverse of the braces.
    EXPECT_STREQ(e.what(), "'5.-1' is not a valid timestamp");
  }
}

TEST(DateTime, TimesAndWeekdays) {
  const TDateTime t = EncodeTime(13, 4, 5, 6);
  EXPECT_EQ(DateTimeToTimeStamp(t).Time, 13 * 3600000 + 4 * 60000 + 5006);
  int h, n, s, ms;
  DecodeTime(EncodeDate(2024, 3, 5) + t, h, n, s, ms);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(s, 5);
  EXPECT_EQ(ms, 6);
  EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30, a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // Monday
  // Sunday counts as 1. This date is -693593, and % 7 in C++ gives -5 for it, so the weekday must
  // allow for negative remainders.
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);     // Monday
  EXPECT_EQ(DateOf(45351.75), 45351);
  EXPECT_EQ(TimeOf(45351.75), 0.75);
}

TEST(DateTime, ClockIsInjectable) {
  const TDateTime fixed = EncodeDate(2024, 2, 29) + EncodeTime(18, 30, 0, 0);
  {
    ClockGuard clock(fixed);
    EXPECT_EQ(Now(), fixed);
    EXPECT_EQ(Date(), EncodeDate(2024, 2, 29));
    EXPECT_LT(Time(), 1.0);
    EXPECT_EQ(DateTimeToTimeStamp(Time()).Time, 18 * 3600000 + 30 * 60000);
    {
      ClockGuard inner([] { return 1.5; });
      EXPECT_EQ(Now(), 1.5);
    }
    // The inner guard has put back the outer clock, not the system one.
    EXPECT_EQ(Now(), fixed);
  }
  // The system clock again: some day after 2020 and before 9999.
  const TDateTime now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_LT(now, EncodeDate(9999, 1, 1));
  EXPECT_EQ(Date(), std::trunc(Date()));
}

}  // namespace
