/*
 * Checks texts by parsing them with the platform's Try functions and dropping the parsed value.
 * Booleans go through BooleanOf for both the check and the conversion, so the two accept the same
 * texts.
 */
#include "engine/expr/value_validators.h"

#include "platform/conversions.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"

namespace {

// True when parse reads the whole text as a value of its type.
template <typename T>
bool Parses(std::string_view text, bool (*parse)(std::string_view, T&)) {
  // The value is scratch space; T follows from the parse function passed in.
  T value{};
  return parse(text, value);
}

bool IntegerInRange(std::string_view text, int32_t low, int32_t high) {
  int32_t value = 0;
  // 70000 parses but exceeds a word's upper bound, while 3000000000 already fails as a 32-bit
  // integer.
  return TryStrToInt(text, value) && value >= low && value <= high;
}

// 1 true, 0 false, -1 neither.
int BooleanOf(std::string_view text) {
  // Nothing is trimmed and no digits are accepted: " true" and "1" both give -1.
  const std::string upper = UpperCase(text);
  if (upper == "TRUE") return 1;
  if (upper == "FALSE") return 0;
  return -1;
}

}  // namespace

bool IsValidWordText(std::string_view text) { return IntegerInRange(text, 0, 65535); }

bool IsValidSmallIntText(std::string_view text) { return IntegerInRange(text, -32768, 32767); }

bool IsValidIntegerText(std::string_view text) { return Parses(text, TryStrToInt); }

bool IsValidBooleanText(std::string_view text) { return BooleanOf(text) >= 0; }

bool IsValidFloatText(std::string_view text) { return Parses(text, TryStrToFloat); }

bool IsValidCurrencyText(std::string_view text) { return Parses(text, TryStrToCurr); }

bool IsValidDateText(std::string_view text) { return Parses(text, TryStrToDate); }

bool IsValidDateTimeText(std::string_view text) { return Parses(text, TryStrToDateTime); }

bool IsValidTimeText(std::string_view text) { return Parses(text, TryStrToTime); }

std::string BooleanToText(bool value) { return value ? "True" : "False"; }

bool TextToBoolean(std::string_view text) {
  const int value = BooleanOf(text);
  // Not reached after IsValidBooleanText has returned true for the same text.
  if (value < 0) throw EConvertError("'" + std::string(text) + "' is not a valid boolean value");
  return value == 1;
}
