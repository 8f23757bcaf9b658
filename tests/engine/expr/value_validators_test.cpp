/*
 * Checks which texts the per-type validators accept and how boolean text converts in both
 * directions. The validators take nothing but the text, so number and date formats reach them
 * through ambient settings, and each test that depends on those holds a guard while it calls them.
 * One test walks a table of function pointers; another repeats a few checks with comma decimals
 * and day-first dates.
 */
#include "engine/expr/value_validators.h"

#include <gtest/gtest.h>

#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

using Check = bool (*)(std::string_view);

struct Case {
  const char* check;
  Check fn;
  const char* text;
  bool valid;
};

// Yields two initialisers, the function's name as text and its address, so a row cannot report one
// function and call another.
#define CHECK_FN(f) #f, f

TEST(ValueValidators, TextsPerType) {
  FormatSettingsGuard settings;
  ClockGuard clock(EncodeDate(2024, 6, 1));
  // Word and small-integer rows pair the last accepted value with the first refused one at both
  // ends: 0 and -1, 65535 and 65536.
  const Case cases[] = {
      {CHECK_FN(IsValidWordText), "0", true},
      {CHECK_FN(IsValidWordText), "65535", true},
      {CHECK_FN(IsValidWordText), "65536", false},
      {CHECK_FN(IsValidWordText), "-1", false},
      {CHECK_FN(IsValidWordText), "", false},
      {CHECK_FN(IsValidSmallIntText), "-32768", true},
      {CHECK_FN(IsValidSmallIntText), "32767", true},
      {CHECK_FN(IsValidSmallIntText), "32768", false},
      {CHECK_FN(IsValidSmallIntText), "-32769", false},
      {CHECK_FN(IsValidIntegerText), "-2147483648", true},
      {CHECK_FN(IsValidIntegerText), "2147483648", false},
      {CHECK_FN(IsValidIntegerText), "1.5", false},
      {CHECK_FN(IsValidBooleanText), "true", true},
      {CHECK_FN(IsValidBooleanText), "FaLsE", true},
      {CHECK_FN(IsValidBooleanText), "yes", false},
      {CHECK_FN(IsValidBooleanText), " true", false},
      {CHECK_FN(IsValidFloatText), "-1.5e10", true},
      {CHECK_FN(IsValidFloatText), "nan", false},
      {CHECK_FN(IsValidFloatText), "inf", false},
      {CHECK_FN(IsValidFloatText), "1e999", false},
      {CHECK_FN(IsValidFloatText), "1,5", false},
      {CHECK_FN(IsValidCurrencyText), "12.3456", true},
      {CHECK_FN(IsValidCurrencyText), "1e20", false},
      {CHECK_FN(IsValidDateText), "12/31/2023", true},
      {CHECK_FN(IsValidDateText), "2/30/2023", false},
      {CHECK_FN(IsValidDateText), "31/12/2023", false},
      {CHECK_FN(IsValidDateTimeText), "12/31/2023 10:30", true},
      {CHECK_FN(IsValidDateTimeText), "NOW", false},  // a keyword of table definitions only
      {CHECK_FN(IsValidDateTimeText), "12/31/2023 25:00", false},
      {CHECK_FN(IsValidTimeText), "10:30:15", true},
      {CHECK_FN(IsValidTimeText), "10:61", false},
      {CHECK_FN(IsValidTimeText), "later", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.text), c.valid) << c.check << "(\"" << c.text << "\")";
}

TEST(ValueValidators, FollowTheFormatSettings) {
  TFormatSettings comma = DefaultFormatSettings();
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  comma.ShortDateFormat = "dd.MM.yyyy";
  comma.DateSeparator = '.';
  FormatSettingsGuard settings(comma);
  EXPECT_TRUE(IsValidFloatText("1,5"));
  EXPECT_TRUE(IsValidCurrencyText("-12,3456"));
  EXPECT_TRUE(IsValidDateText("31.12.2023"));
  // Day comes first under dd.MM.yyyy, so this text would need a month 31.
  EXPECT_FALSE(IsValidDateText("12.31.2023"));
}

TEST(ValueValidators, Booleans) {
  EXPECT_EQ(BooleanToText(true), "True");
  EXPECT_EQ(BooleanToText(false), "False");
  EXPECT_TRUE(TextToBoolean("tRUE"));
  EXPECT_FALSE(TextToBoolean("false"));
  try {
    TextToBoolean("yes");
    // Reached only if nothing was thrown. An exception of another type is not caught here and
    // fails the test too.
    FAIL() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "'yes' is not a valid boolean value");
  }
}

}  // namespace
