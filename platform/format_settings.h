// The process-wide format settings that drive every text <-> value conversion.
// The defaults are fixed here (US English, as the system was written against)
// and never come from LANG or setlocale. Tests pin them with a guard.
#pragma once

#include <array>
#include <string>

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "M/d/yyyy";  // also fixes the date order (M, d, y)
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // A two-digit year lands in the 100 years that start this many years before
  // the current year (current year 2024, window 50: "74" is 1974, "73" is
  // 2073). 0 means: always the current century.
  int TwoDigitYearCenturyWindow = 50;
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
};

// Order of day, month and year in a short date format.
enum class DateOrder { MDY, DMY, YMD };
DateOrder GetDateOrder(const std::string& shortDateFormat);

// The settings in force. Single-threaded use, as the engine.
TFormatSettings& FormatSettings();

// The fixed defaults above.
TFormatSettings DefaultFormatSettings();

// Saves the settings and puts the defaults (or the given settings) in force;
// restores the saved settings when it goes.
class FormatSettingsGuard {
 public:
  FormatSettingsGuard();
  explicit FormatSettingsGuard(const TFormatSettings& pinned);
  ~FormatSettingsGuard();
  FormatSettingsGuard(const FormatSettingsGuard&) = delete;
  FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

 private:
  TFormatSettings saved_;
};
