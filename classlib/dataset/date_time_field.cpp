/*
 * Moves dates and times between the native forms in the record buffer and TDateTime, with
 * TTimeStamp as the step between. Text, variant and float access builds on AsDateTime and
 * SetAsDateTime, which switch on DataType to pick the stored form.
 */
#include "classlib/dataset/date_time_field.h"

#include <cmath>

#include "classlib/dataset/native_codec.h"
#include "platform/conversions.h"
#include "platform/exceptions.h"

namespace {

// Milliseconds of a stored date-time, range-checked before the conversion.
int64_t StoredMSecs(double value) {
  // Exclusive bound: the first millisecond after the last valid day.
  constexpr double kMax = static_cast<double>(MaxDateTimeStampDate + 1) * MSecsPerDay;
  // Converting a NaN, an infinity or a double too large for int64_t is undefined, so this test
  // comes before the cast.
  if (!std::isfinite(value) || value < 0 || value >= kMax) {
    throw EConvertError("'" + FloatToStr(value) + "' is not a valid timestamp");
  }
  return static_cast<int64_t>(std::nearbyint(value));
}

}  // namespace

TDateTime TDateTimeField::AsDateTime() {
  uint8_t buffer[8] = {};
  if (!GetData(buffer)) return 0;
  switch (DataType()) {
    // A bare date gets time 0, a bare time the day DateDelta.
    case ftDate: return TimeStampToDateTime({0, native::GetI32(buffer)});
    case ftTime: return TimeStampToDateTime({native::GetI32(buffer), DateDelta});
    default: return TimeStampToDateTime(MSecsToTimeStamp(StoredMSecs(native::GetF64(buffer))));
  }
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(Value);  // raises outside the calendar
  uint8_t buffer[8] = {};
  switch (DataType()) {
    case ftDate: native::PutI32(buffer, stamp.Date); break;
    case ftTime: native::PutI32(buffer, stamp.Time); break;
    // Day 2 at one second past midnight is stored as 2 x 86'400'000 + 1'000 = 172'801'000.
    default: native::PutF64(buffer, static_cast<double>(TimeStampToMSecs(stamp))); break;
  }
  SetData(buffer);
}

std::string TDateTimeField::AsString() {
  // AsDateTime answers 0 for NULL, which would otherwise be formatted as a real value.
  if (IsNull()) return "";
  const TDateTime value = AsDateTime();
  switch (DataType()) {
    case ftDate: return DateToStr(value);
    case ftTime: return TimeToStr(value);
    default: return DateTimeToStr(value);
  }
}

void TDateTimeField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate: SetAsDateTime(StrToDate(Value)); break;
    case ftTime: SetAsDateTime(StrToTime(Value)); break;
    default: SetAsDateTime(StrToDateTime(Value)); break;
  }
}

void TDateTimeField::SetVarValue(const Variant& Value) {
  if (Value.Type() == TVarType::varString) {
    SetAsString(Value.AsString());
  } else {
    SetAsDateTime(Value.AsDateTime());
  }
}
