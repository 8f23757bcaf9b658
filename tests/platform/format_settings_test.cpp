/*
 * Checks the default settings, the guard that swaps the current FormatSettings() for a scope, and
 * how a date pattern yields its order. The tests share the object behind FormatSettings(), so one
 * that changes it puts the defaults back.
 */
#include <gtest/gtest.h>

#include "platform/format_settings.h"

namespace {

TEST(FormatSettings, FixedDefaults) {
  const TFormatSettings d = DefaultFormatSettings();
  EXPECT_EQ(d.ShortDateFormat, "M/d/yyyy");
  EXPECT_EQ(d.DateSeparator, '/');
  EXPECT_EQ(d.TimeSeparator, ':');
  EXPECT_EQ(d.DecimalSeparator, '.');
  EXPECT_EQ(d.TimeAMString, "AM");
  EXPECT_EQ(d.TimePMString, "PM");
  EXPECT_EQ(d.TwoDigitYearCenturyWindow, 50);
}

TEST(FormatSettings, GuardPinsAndRestores) {
  // The comma differs from the default, so the last check can tell restoring the earlier value
  // from resetting to defaults.
  FormatSettings().DecimalSeparator = ',';
  {
    FormatSettingsGuard guard;
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    FormatSettings().DateSeparator = '-';
    TFormatSettings dmy = DefaultFormatSettings();
    dmy.ShortDateFormat = "dd.MM.yyyy";
    {
      FormatSettingsGuard inner(dmy);
      EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.MM.yyyy");
    }
    // The inner guard restores what the outer scope had changed, not the defaults.
    EXPECT_EQ(FormatSettings().DateSeparator, '-');
    EXPECT_EQ(FormatSettings().ShortDateFormat, "M/d/yyyy");
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
  FormatSettings() = DefaultFormatSettings();
}

TEST(FormatSettings, DateOrder) {
  // Patterns without date letters, empty or fully quoted, fall back to MDY.
  const struct { const char* format; DateOrder order; } cases[] = {
      {"M/d/yyyy", DateOrder::MDY}, {"dd.MM.yyyy", DateOrder::DMY}, {"yyyy-MM-dd", DateOrder::YMD},
      {"d/M/yy", DateOrder::DMY},   {"", DateOrder::MDY},           {"'x'", DateOrder::MDY},
      {"mm/dd/yy", DateOrder::MDY},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDateOrder(c.format), c.order) << c.format;
}

}  // namespace
