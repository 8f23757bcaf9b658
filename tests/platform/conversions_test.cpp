/*
 * Pins down the conversions between text and integers, floats, currency, dates and times: which
 * texts are read, which are refused, and the exact text written. Each test starts from default
 * settings and a fixed clock, so it can change FormatSettings without disturbing the next. Refused
 * texts mostly go through both forms of a parser, the Try function that returns false and the one
 * that throws EConvertError, which must agree. The last tests cover round trips, a comma as
 * decimal separator, and independence from the process locale.
 */
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/conversions.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

// Settings pinned to the defaults and the clock to 2024-03-05 for every test.
class Conversions : public testing::Test {
 protected:
  FormatSettingsGuard settings_;
  // The year matters most: 2024 completes dates written without a year and anchors the window for
  // two-digit years.
  ClockGuard clock_{EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45)};
};

// Takes a plain function pointer, so the lambdas passed in must not capture; they also drop the
// parsed value. A conversion that succeeds yields "no error", which then fails the comparison with
// a readable text.
std::string ErrorOf(void (*f)(std::string_view), std::string_view s) {
  try {
    f(s);
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(Conversions, Integers) {
  // Leading spaces are skipped, and $, 0x or x starts a hexadecimal number. Hex digits fill the 32
  // bits directly, so $FFFFFFFF reads as -1 while the decimal 2147483648 is out of range.
  const struct { const char* text; int64_t value; } good[] = {
      {"0", 0},           {"123", 123},         {"-123", -123},
      {"+7", 7},          {"   42", 42},        {"007", 7},
      {"2147483647", 2147483647},               {"-2147483648", -2147483647 - 1},
      {"$FF", 255},       {"0x10", 16},         {"x1f", 31},
      {"$FFFFFFFF", -1},  {"-$10", -16},        {"$7fffffff", 2147483647},
  };
  for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
  // Trailing spaces are refused although leading ones pass, and so is a leading tab. A prefix
  // needs digits after it, a ninth significant hex digit is too many, and a digit outside ASCII is
  // no digit.
  const char* bad[] = {"",   " ",    "abc", "12 ", "1.5", "2147483648", "-2147483649",
                       "1e3", "$",   "0x",  "$100000000", "--1", "+-1", "inf", "nan",
                       "1 2", "\t1", "99999999999999999999", "١"};
  for (const char* s : bad) {
    int32_t v;
    EXPECT_FALSE(TryStrToInt(s, v)) << s;
    EXPECT_THROW(StrToInt(s), EConvertError) << s;
  }
  EXPECT_EQ(ErrorOf([](std::string_view s) { StrToInt(s); }, "abc"),
            "'abc' is not a valid integer value");
  EXPECT_EQ(StrToIntDef("x", -5), -5);

  EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
  // In 64 bits the same eight hex digits stay positive; it takes sixteen to reach -1.
  EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_THROW(StrToInt64("-9223372036854775809"), EConvertError);

  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST_F(Conversions, FloatsFromText) {
  // Unlike integers, floats may have spaces on both sides. Values too small for a double become 0.
  // The comparison is exact, so the 24-digit mantissa with e-24 must come out as the very double
  // 0.1.
  const struct { const char* text; double value; } good[] = {
      {"1.5", 1.5},         {"-0.25", -0.25},   {" 3 ", 3},          {".5", 0.5},
      {"5.", 5},            {"1e3", 1000},      {"1E-3", 0.001},     {"+2", 2},
      {"-1.5e+2", -150},    {"0", 0},           {"000.000", 0},      {"1e-400", 0},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.1", 0.1},         {"100000000000000000000000e-24", 0.1},
  };
  for (const auto& c : good) EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
  // Overflow is an error rather than infinity: 1e309 is refused where 1e-400 gave 0. The words for
  // infinity and NaN are refused as well, although FloatToStr writes them.
  const char* bad[] = {"",    "inf", "INF",  "-inf", "nan", "NaN", "infinity", "1e309",
                       "-1e309", "1.8e308", "1,5", "1.5.3", "e5", "1e", "1e+", "0x10", ".",
                       "-",   "1 000", "1.5f", "$10", "1e99999999999999999999"};
  for (const char* s : bad) {
    double v;
    EXPECT_FALSE(TryStrToFloat(s, v)) << s;
    EXPECT_THROW(StrToFloat(s), EConvertError) << s;
  }
  EXPECT_EQ(ErrorOf([](std::string_view s) { StrToFloat(s); }, "nan"),
            "'nan' is not a valid floating point value");
  // -0 compares equal to 0, so the sign has to be tested by itself.
  EXPECT_TRUE(std::signbit(StrToFloat("-0")));
  // An exponent too long for an integer type still gives 0 when negative; the positive one is
  // among the refused texts above.
  EXPECT_EQ(StrToFloat("1e-99999999999999999999"), 0);
  EXPECT_EQ(StrToExtended("2.5"), 2.5L);
}

TEST_F(Conversions, FloatsToText) {
  // Text has at most 15 significant digits, which turns 0.1 + 0.2 into 0.3. Fifteen digits before
  // the point are still written out, while 1e15 switches to an exponent; on the small side 0.00001
  // is plain and 0.000001 becomes 1E-6. Negative zero loses its sign.
  const struct { long double value; const char* text; } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.3"},
      {100, "100"},
      {12345.678, "12345.678"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.00001, "0.00001"},
      {0.0000123, "0.0000123"},
      {0.000001, "1E-6"},
      {-1.5e-7, "-1.5E-7"},
      {1e300, "1E300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
}

TEST_F(Conversions, Currency) {
  // A Currency is a 64-bit integer counting ten-thousandths. 1.23455 is 12345.5 units and rounds
  // to 12346, while 1.23454999 rounds to 12345. The range is checked after rounding, so ...5807
  // followed by a 4 still fits as the maximum.
  const struct { const char* text; Currency value; } good[] = {
      {"1.2345", 12345},
      {"1.23455", 12346},    // half away from zero
      {"-1.23455", -12346},
      {"1.23454999", 12345},
      {"12.5", 125000},
      {"0.00005", 1},
      {"0.00004", 0},
      {"-0.00005", -1},
      {"1e3", 10000000},
      {"1e-100000000", 0},
      {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
      {"922337203685477.58074", std::numeric_limits<int64_t>::max()},
      {"0.00000000000000000000000000001", 0},
  };
  for (const auto& c : good) EXPECT_EQ(StrToCurr(c.text), c.value) << c.text;
  // ...58075 rounds up to one unit past the maximum and is refused, as is 1e15, which would need
  // 1e19 units.
  const char* bad[] = {"",  "inf", "nan", "abc", "922337203685477.5808", "922337203685477.58075",
                       "-922337203685477.5809", "1e15", "1e100000000", "1,5"};
  for (const char* s : bad) {
    Currency v;
    EXPECT_FALSE(TryStrToCurr(s, v)) << s;
    EXPECT_THROW(StrToCurr(s), EConvertError) << s;
  }

  // Trailing zeros are dropped, so 10 units give 0.001. Each text is also read back, which shows
  // that both ends of the range survive the trip.
  const struct { Currency value; const char* text; } out[] = {
      {0, "0"},        {12345, "1.2345"}, {125000, "12.5"}, {-1, "-0.0001"},
      {30000, "3"},    {-30000, "-3"},    {10, "0.001"},
      {std::numeric_limits<int64_t>::max(), "922337203685477.5807"},
      {std::numeric_limits<int64_t>::min(), "-922337203685477.5808"},
  };
  for (const auto& c : out) {
    EXPECT_EQ(CurrToStr(c.value), c.text);
    EXPECT_EQ(StrToCurr(c.text), c.value) << c.text;
  }

  EXPECT_EQ(FloatToCurr(2.5), 25000);
  // Half a unit rounds away from zero here too, giving -1.
  EXPECT_EQ(FloatToCurr(-0.00005L), -1);
  EXPECT_EQ(CurrToFloat(25000), 2.5L);
  for (long double v : {1e15L, -1e15L, (long double)std::numeric_limits<double>::infinity(),
                        (long double)std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(FloatToCurr(v), EConvertError);
  }
}

TEST_F(Conversions, DatesFromText) {
  // A year of one or two digits goes through the century window, a four-digit one is taken as
  // written: 1/1/1 is 2001 but 1/1/0001 is year 1. With the clock in 2024 the window starts at
  // 2024 - 50 = 1974, so 74 means 1974 and 73 means 2073. One trailing separator is tolerated.
  const struct { const char* text; int y, m, d; } good[] = {
      {"1/2/2020", 2020, 1, 2},   {"12/31/9999", 9999, 12, 31}, {"1/1/0001", 1, 1, 1},
      {"1/1/1", 2001, 1, 1},      {"2/29/2024", 2024, 2, 29},   {" 3 / 4 / 2021 ", 2021, 3, 4},
      {"1/2/2020/", 2020, 1, 2},  {"1/2", 2024, 1, 2},          {"01/02/20", 2020, 1, 2},
      {"1/2/73", 2073, 1, 2},     {"1/2/74", 1974, 1, 2},       {"1/2/99", 1999, 1, 2},
      {"1/2/0074", 74, 1, 2},
  };
  for (const auto& c : good) EXPECT_EQ(StrToDate(c.text), EncodeDate(c.y, c.m, c.d)) << c.text;
  // Days past the end of a month do not roll over into the next, and day and month are not swapped
  // to make a date fit: 13/1/2020 fails.
  const char* bad[] = {"",          "abc",        "2/29/2023",  "2/31/2020", "31/02/2020",
                       "13/1/2020", "0/1/2020",   "1/0/2020",   "1/2/10000", "1/2/2020x",
                       "1-2-2020",  "1/2/2020 5", "1/",         "1//2020",
                       "1/2/-5"};
  for (const char* s : bad) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDate(s, v)) << s;
    EXPECT_THROW(StrToDate(s), EConvertError) << s;
  }
  EXPECT_EQ(ErrorOf([](std::string_view s) { StrToDate(s); }, "31/02/2020"),
            "'31/02/2020' is not a valid date");
}

TEST_F(Conversions, TwoDigitYearWindow) {
  // The window starts at the clock's year minus the setting: 30 covers 1994 to 2093. A setting of
  // 0 means the current century instead, since 00 gives 2000 and not 2100.
  const struct { int window; const char* text; int year; } cases[] = {
      {50, "1/1/74", 1974}, {50, "1/1/73", 2073}, {50, "1/1/00", 2000},
      {0, "1/1/74", 2074},  {0, "1/1/99", 2099},  {0, "1/1/00", 2000},
      {30, "1/1/94", 1994}, {30, "1/1/93", 2093},
  };
  for (const auto& c : cases) {
    FormatSettings().TwoDigitYearCenturyWindow = c.window;
    EXPECT_EQ(StrToDate(c.text), EncodeDate(c.year, 1, 1)) << c.window << " " << c.text;
  }
  // The window moves with the clock's year.
  FormatSettings().TwoDigitYearCenturyWindow = 50;
  // The inner guard moves the year to 2060, so the window starts at 2010: 10 stays in this century
  // and 09 becomes 2109.
  ClockGuard later(EncodeDate(2060, 6, 1));
  EXPECT_EQ(StrToDate("1/1/10"), EncodeDate(2010, 1, 1));
  EXPECT_EQ(StrToDate("1/1/09"), EncodeDate(2109, 1, 1));
}

TEST_F(Conversions, DayFirstSettings) {
  // The order of d, M and y in ShortDateFormat decides how the parts are read; the separator is a
  // setting of its own and has to be changed along with it.
  FormatSettings().ShortDateFormat = "dd.MM.yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(StrToDate("31.12.2020"), EncodeDate(2020, 12, 31));
  EXPECT_EQ(StrToDate("5.3"), EncodeDate(2024, 3, 5));
  EXPECT_THROW(StrToDate("31.02.2020"), EConvertError);
  EXPECT_THROW(StrToDate("12/31/2020"), EConvertError);
  EXPECT_EQ(DateToStr(EncodeDate(2024, 3, 5)), "05.03.2024");

  FormatSettings().ShortDateFormat = "d/M/yyyy";
  FormatSettings().DateSeparator = '/';
  // Without a year the day is still checked against the month.
  EXPECT_THROW(StrToDate("31/02"), EConvertError);
  EXPECT_EQ(StrToDate("28/02"), EncodeDate(2024, 2, 28));

  FormatSettings().ShortDateFormat = "yyyy-MM-dd";
  FormatSettings().DateSeparator = '-';
  EXPECT_EQ(StrToDate("2020-12-31"), EncodeDate(2020, 12, 31));
  EXPECT_EQ(DateToStr(EncodeDate(1, 1, 1)), "0001-01-01");
}

TEST_F(Conversions, TimesFromText) {
  // The AM or PM marker may come first or last and in either case; 12 AM is hour 0 and 12 PM is
  // hour 12. A lone number is the hour. Digits after the point count milliseconds and are no
  // fraction, so .45 is 45 ms and not 450.
  const struct { const char* text; int h, n, s, ms; } good[] = {
      {"10:30", 10, 30, 0, 0},      {"0:00", 0, 0, 0, 0},       {"23:59:59", 23, 59, 59, 0},
      {"1:02:03 PM", 13, 2, 3, 0},  {"12:00 AM", 0, 0, 0, 0},   {"12:00 PM", 12, 0, 0, 0},
      {"12:30 pm", 12, 30, 0, 0},   {"AM 9:00", 9, 0, 0, 0},    {"9 PM", 21, 0, 0, 0},
      {"1:02:03.45", 1, 2, 3, 45},  {" 7 : 08 ", 7, 8, 0, 0},   {"10", 10, 0, 0, 0},
  };
  for (const auto& c : good)
    EXPECT_EQ(StrToTime(c.text), EncodeTime(c.h, c.n, c.s, c.ms)) << c.text;
  // With a marker the hour must lie in 1 to 12, which rules out 13:00 PM and 0:30 AM. Milliseconds
  // end at 999.
  const char* bad[] = {"", "abc", "24:00", "10:60", "10:00:60", "13:00 PM", "0:30 AM",
                       "10:", "10:30x", "1:02:03.1000", "-1:00", "10.30"};
  for (const char* s : bad) {
    TDateTime v;
    EXPECT_FALSE(TryStrToTime(s, v)) << s;
    EXPECT_THROW(StrToTime(s), EConvertError) << s;
  }
  EXPECT_EQ(ErrorOf([](std::string_view s) { StrToTime(s); }, "25:00"),
            "'25:00' is not a valid time");
}

TEST_F(Conversions, DateTimesFromText) {
  const TDateTime day = EncodeDate(2020, 1, 2);
  EXPECT_EQ(StrToDateTime("1/2/2020 1:02:03 PM"), day + EncodeTime(13, 2, 3, 0));
  EXPECT_EQ(StrToDateTime("1/2/2020"), day);
  EXPECT_EQ(StrToDateTime("10:30"), EncodeTime(10, 30, 0, 0));  // on day 0
  // Before day 0 the time counts away from zero: 12/29/1899 is -1 and six hours are a quarter day,
  // giving -1.25 rather than -0.75.
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
  for (const char* s : {"", "1/2/2020 25:00", "1/2/2020 10:00 x", "now", "2/30/2020 10:00"}) {
    EXPECT_THROW(StrToDateTime(s), EConvertError) << s;
  }
  EXPECT_EQ(ErrorOf([](std::string_view s) { StrToDateTime(s); }, "now"),
            "'now' is not a valid date and time");
}

TEST_F(Conversions, DateTimeFormats) {
  const TDateTime v = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  // m is the month, but right after an hour it is the minute, so mm gives 03 in yyyy-mm-dd and 07
  // in hh:mm; n is the minute in both places. An am/pm marker later in the format turns h into a
  // 12-hour clock. Quoted text is copied, to the end if the quote is not closed.
  const struct { const char* format; const char* text; } cases[] = {
      {"", "3/5/2024 2:07:09 PM"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"d/m/yy", "5/3/24"},
      {"dd mmm yyyy", "05 Mar 2024"},
      {"dddd, mmmm d", "Tuesday, March 5"},
      {"ddd", "Tue"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"h:mm am/pm", "2:07 pm"},
      {"hh:mm A/P", "02:07 P"},
      {"hh ampm", "02 PM"},
      {"hh:mm", "14:07"},
      {"h 'h' nn \"m\"", "14 h 07 m"},
      {"t", "2:07 PM"},
      {"tt", "2:07:09 PM"},
      {"s z zz", "9 45 45"},
      {"yyyy/mm/dd", "2024/03/05"},
      {"'unterminated", "unterminated"},
      {"aaaa aaa", "Tuesday Tue"},
      {"x-y", "x-24"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimeToString(c.format, v), c.text) << c.format;

  // The default format leaves out a time of midnight. One millisecond is enough to bring it back,
  // even though the text then reads 12:00:00 AM.
  EXPECT_EQ(DateTimeToString("", EncodeDate(2024, 3, 5)), "3/5/2024");
  EXPECT_EQ(DateTimeToString("c", EncodeTime(0, 0, 0, 1)), "12/30/1899 12:00:00 AM");
  EXPECT_EQ(DateToStr(v), "3/5/2024");
  EXPECT_EQ(TimeToStr(v), "2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(v), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(DateTimeToString("dd/mm/yyyy", EncodeDate(1, 1, 1)), "01/01/0001");
  EXPECT_EQ(DateTimeToString("h:nn am/pm", 0), "12:00 am");

  // In a format / and : stand for the configured separators, while other punctuation is copied.
  FormatSettings().DateSeparator = '-';
  FormatSettings().TimeSeparator = '.';
  EXPECT_EQ(DateTimeToString("yyyy/mm/dd hh:nn", v), "2024-03-05 14.07");

  // -693594 is the day before 1/1/0001. Even a format that needs just the hour refuses a value
  // outside the date range.
  for (double bad : {1e10, -693594.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(DateTimeToString("yyyy", bad), EConvertError) << bad;
    EXPECT_THROW(DateTimeToString("hh", bad), EConvertError) << bad;
  }
  // A format of literal text never looks at the value, so 1e10 passes.
  EXPECT_EQ(DateTimeToString("'literal'", 1e10), "literal");
}

TEST_F(Conversions, TextRoundTrips) {
  // The last two dates are day 0 and day -1, where the sign of the value changes.
  for (const TDateTime d : {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31), EncodeDate(2000, 2, 29),
                            EncodeDate(1899, 12, 30), EncodeDate(1899, 12, 29)}) {
    EXPECT_EQ(StrToDate(DateToStr(d)), d) << DateToStr(d);
    // Whole seconds, because TimeToStr and DateTimeToStr write no milliseconds.
    for (const TDateTime t : {EncodeTime(0, 0, 0, 0), EncodeTime(12, 0, 0, 0),
                              EncodeTime(23, 59, 59, 0), EncodeTime(0, 0, 1, 0)}) {
      // Noon on day -1 is -1.5, so for negative days the time is subtracted.
      const TDateTime dt = d >= 0 ? d + t : d - t;
      EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)), dt) << DateTimeToStr(dt);
      EXPECT_EQ(StrToTime(TimeToStr(t)), t) << TimeToStr(t);
    }
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Every 64-bit pattern is a valid Currency, so raw random bits cover the full range.
    const Currency c = static_cast<Currency>(rng());
    ASSERT_EQ(StrToCurr(CurrToStr(c)), c) << CurrToStr(c);
    const int32_t n = static_cast<int32_t>(rng());
    ASSERT_EQ(StrToInt(IntToStr(n)), n);
    double x;
    // Random bits reach tiny and huge exponents alike. Infinities and NaNs are skipped below,
    // since their texts cannot be read back.
    const uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    // 15 digits: the text reads back within a relative 1e-14.
    const double back = StrToFloat(FloatToStr(x));
    ASSERT_LE(std::fabs(back - x), std::fabs(x) * 1e-14) << FloatToStr(x);
  }
}

TEST_F(Conversions, CommaDecimalSeparator) {
  // The setting replaces the point instead of adding to it, so 1.5 is refused from here on. It
  // also introduces the milliseconds of a time.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
  EXPECT_EQ(FloatToStr(-1.25), "-1,25");
  EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
  EXPECT_EQ(StrToCurr("12,3456"), 123456);
  EXPECT_EQ(CurrToStr(125000), "12,5");
  EXPECT_EQ(StrToTime("1:02:03,5"), EncodeTime(1, 2, 3, 5));
}

// Everything above as one text, to compare across process locales.
std::string Fingerprint() {
  std::string s;
  // The bar keeps neighbouring results apart in the joined text.
  auto add = [&](const std::string& t) { s += t + "|"; };
  add(FloatToStr(1234.5678));
  add(FloatToStr(-1.5e-7));
  add(FloatToStr(1.0 / 3));
  add(FloatToStr(StrToFloat("2.75")));
  add(FloatToStr(StrToFloat(" -1e10 ")));
  add(CurrToStr(StrToCurr("12.3456")));
  add(IntToStr(StrToInt("-77")));
  const TDateTime v = StrToDateTime("3/5/2024 2:07:09 PM");
  add(DateTimeToString("", v));
  // 0.0000004 of a day is 34.56 ms, which shows as .035.
  add(DateTimeToString("dddd, mmmm d, yyyy hh:nn:ss.zzz", v + 0.0000004));
  add(FloatToStr(StrToDate("12/31/9999")));
  // 13:14:15 is 47655 of 86400 seconds, or 0.5515625.
  add(FloatToStr(StrToTime("13:14:15")));
  double d;
  add(TryStrToFloat("1,5", d) ? "comma accepted" : "comma refused");
  add(TryStrToFloat("inf", d) ? "inf accepted" : "inf refused");
  add(TryStrToFloat("nan", d) ? "nan accepted" : "nan refused");
  add(TryStrToFloat("1e999", d) ? "1e999 accepted" : "1e999 refused");
  TDateTime t;
  add(TryStrToDate("2/31/2020", t) ? "2/31 accepted" : "2/31 refused");
  return s;
}

TEST_F(Conversions, ProcessLocaleDoesNotMatter) {
  const std::string inC = Fingerprint();
  // Comparing with a fixed text as well catches a result that is wrong in the same way under both
  // locales.
  EXPECT_EQ(inC,
            "1234.5678|-1.5E-7|0.333333333333333|2.75|-10000000000|12.3456|-77|"
            "3/5/2024 2:07:09 PM|Tuesday, March 5, 2024 14:07:09.035|2958465|"
            "0.5515625|comma refused|inf refused|nan refused|1e999 refused|2/31 refused|");
  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* commaLocale = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                           "nl_NL.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8",
                           "pt_BR.UTF-8"}) {
    // setlocale returns null for a locale that is not installed and changes nothing. One that is
    // installed but has no decimal comma is passed over.
    if (std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
      commaLocale = name;
      break;
    }
  }
  if (!commaLocale) {
    // The search may have left another locale set, so the old one is put back before skipping.
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::string inComma = Fingerprint();
  // The locale belongs to the whole process, so it is restored before the check and later tests
  // run under the old one.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(inComma, inC) << "under " << commaLocale;
}

}  // namespace
