// Checks that a default, minimum or maximum text fits a field type, and the
// text forms of booleans. The checks use the platform conversions, which
// follow the process-wide format settings (never the C locale), and return
// false instead of raising.
#pragma once

#include <string>
#include <string_view>

bool IsValidWordText(std::string_view text);      // integer 0..65535
bool IsValidSmallIntText(std::string_view text);  // integer -32768..32767
bool IsValidIntegerText(std::string_view text);   // 32-bit integer
bool IsValidBooleanText(std::string_view text);   // accepted by TextToBoolean
bool IsValidFloatText(std::string_view text);     // finite float
bool IsValidCurrencyText(std::string_view text);
bool IsValidDateText(std::string_view text);
bool IsValidDateTimeText(std::string_view text);
bool IsValidTimeText(std::string_view text);

// "True" or "False".
std::string BooleanToText(bool value);
// "TRUE" / "FALSE" in any letter case (ASCII); anything else throws
// EConvertError "'<text>' is not a valid boolean value".
bool TextToBoolean(std::string_view text);
