/*
 * Turns the stored bytes of one field into the stored bytes of another type, or into zeros with
 * the reason for the refusal. ConvertStoredValue copies the input into a zero-filled slot, asks
 * HasValueConversion whether the pair is allowed, and lets Convert pick the helper for it. The
 * helpers rely on that check and on a zeroed output slot: they write the value's own bytes and
 * leave the padding to the zeros already there. The result buffer is written once, at the very
 * end, and an exception from a platform conversion becomes a refused value.
 */
#include "engine/expr/value_conversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/expr/expression_convert.h"
#include "engine/expr/expression_node.h"
#include "engine/expr/expression_numbers.h"
#include "engine/expr/expression_types.h"
#include "engine/format/le_codec.h"
#include "engine/format/scaled_decimal.h"
#include "engine/expr/value_validators.h"
#include "platform/conversions.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

using Result = ValueConversion;

// Room for any storage size; bytes past a descriptor's size read as zeros.
using Slot = std::array<uint8_t, 256>;

constexpr int64_t kMSecsPerDay = MSecsPerDay;

// Types whose bytes have no meaning to the engine: copied as they are.
bool IsRawType(FieldTypeCode t) { return TraitsOf(t).raw; }

bool IsTypedValue(FieldTypeCode t) { return t != fcBlob && !IsRawType(t); }

bool ValidDay(int64_t day) { return day >= MinDateTimeStampDate && day <= MaxDateTimeStampDate; }
// Half-open: 86399999 is the last millisecond of a day, while 86400000 would already be 0 of the
// next day.
bool ValidTimeOfDay(int64_t ms) { return ms >= 0 && ms < kMSecsPerDay; }

// A stored timestamp (milliseconds as a double) as day and time of day.
bool SplitTimestamp(double msecs, TTimeStamp& ts) {
  // Tested before llround, which gives no usable result for a NaN or a number beyond 64 bits; 1e18
  // lies well within them.
  if (!std::isfinite(msecs) || msecs < 0 || msecs >= 1e18) return false;
  // Rounded before it is split, so that 172799999.6 becomes day 2 at 0 ms and not day 1 with a
  // time of day of 86400000.
  const int64_t whole = std::llround(msecs);
  const int64_t day = whole / kMSecsPerDay;
  if (!ValidDay(day)) return false;
  ts.Date = static_cast<int32_t>(day);
  ts.Time = static_cast<int32_t>(whole % kMSecsPerDay);
  return true;
}

// Checks nothing itself: ToText validates the day and the time of day before it calls this.
TDateTime DateTimeOf(int32_t day, int32_t ms) {
  TTimeStamp ts;
  ts.Date = day;
  ts.Time = ms;
  return TimeStampToDateTime(ts);
}

// The stored text of a string field: up to its terminator, within the slot.
std::string_view TextOf(const FieldDescriptor& field, const Slot& in) {
  const auto* begin = reinterpret_cast<const char*>(in.data());
  // A field filled to its last byte has no terminator, so the search stops at storageSize. The
  // view points into the slot and must not outlive it.
  return std::string_view(begin, strnlen(begin, field.storageSize));
}

// A decimal as text with all its places, trailing fraction zeros dropped:
// "12.5", "-0.000001", "3".
std::string DecimalText(ScaledDecimal value) {
  __int128 mantissa = 0;
  int decimals = 0;
  DecodeDecimal(value, mantissa, decimals);
  const bool negative = mantissa < 0;
  // The negation happens in 128 bits, where even the lowest 64-bit mantissa has a positive
  // counterpart.
  const auto magnitude = static_cast<uint64_t>(negative ? -mantissa : mantissa);
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  std::string digits(buf, end);
  // Pads with zeros until one digit is left before the separator: mantissa 5 with 3 decimals goes
  // from "5" to "0005", which splits into "0" and "005" and gives 0.005.
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
  std::string fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
  digits.resize(digits.size() - static_cast<size_t>(decimals));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::string text = negative ? "-" + digits : digits;
  if (!fraction.empty()) text += FormatSettings().DecimalSeparator + fraction;
  return text;
}

// A text into a string field; the whole text or nothing.
Result PutWholeText(const std::string& text, const FieldDescriptor& to, Slot& out) {
  // One byte stays reserved for the terminator, so a storage size of 11 takes 10 characters. A
  // longer text is refused because a cut number or date would read as a different value.
  if (text.size() + 1 > to.storageSize) return Result::ValueNotConvertible;
  std::memcpy(out.data(), text.data(), text.size());
  return Result::Converted;
}

// The first min(sizes) bytes; a string target stays terminated.
Result RawCopy(const FieldDescriptor& from, const Slot& in, const FieldDescriptor& to, Slot& out) {
  std::memcpy(out.data(), in.data(), std::min(from.storageSize, to.storageSize));
  // A cut copy has no terminator of its own: "abcdef" into 4 bytes first gives "abcd", and this
  // makes it "abc".
  if (to.type == fcString && to.storageSize > 0) out[to.storageSize - 1] = 0;
  return Result::Converted;
}

// Between the numeric types (small int, word, integer, float, decimal):
// truncation towards zero into integers, rounding half away from zero into
// decimals; anything out of range, NaN or infinite is refused.
Result Numeric(FieldTypeCode fromType, const uint8_t* in, const FieldDescriptor& to, Slot& out) {
  if (to.type == fcBCD && to.storageDecimals > MaxScaledDecimals) return Result::ValueNotConvertible;
  // Convert handles equal types before it gets to this function, so they arrive here only from
  // NumericFromInteger (integer) and FromText (float), which pass a number they built themselves.
  if (fromType == to.type) {  // never decimals: those are rescaled
    std::memcpy(out.data(), in, FixedTypeSize(fromType));
    return Result::Converted;
  }
  ExpressionValue source, target;
  source.DataType = fromType;
  target.DataType = to.type;
  target.Scale = to.storageDecimals;
  // Losing a fraction still counts as converted, so all three statuses are a success; any other
  // status refuses the value.
  switch (ConvertValue(source, in, target, out.data())) {
    case ConvertStatus::Exact:
    case ConvertStatus::RoundedDown:
    case ConvertStatus::RoundedUp:
      return Result::Converted;
    default:
      return Result::ValueNotConvertible;
  }
}

// Common path for integers from text and for booleans: the value is stored as a 32-bit integer and
// then converted like an integer field. The range test must precede the cast, which would wrap
// larger values. Narrower targets are left to Numeric: 70000 passes here and is refused there for
// a word.
Result NumericFromInteger(int64_t value, const FieldDescriptor& to, Slot& out) {
  Slot number{};
  if (value < INT32_MIN || value > INT32_MAX) return Result::ValueNotConvertible;
  le::PutI32(number.data(), static_cast<int32_t>(value));
  return Numeric(fcInteger, number.data(), to, out);
}

// A decimal brought to the target's places, rounded half away from zero.
Result Rescale(const Slot& in, const FieldDescriptor& to, Slot& out) {
  const int places = to.storageDecimals;
  if (places > MaxScaledDecimals) return Result::ValueNotConvertible;
  __int128 mantissa = 0;
  int decimals = 0;
  DecodeDecimal(static_cast<ScaledDecimal>(le::GetU64(in.data())), mantissa, decimals);
  // With 1.25 held as mantissa 125 and 2 decimals, a target of 4 places multiplies by 100 to 12500
  // (1.2500), and a target of 1 place divides by 10 and rounds 12.5 to 13 (1.3).
  mantissa = places >= decimals ? mantissa * PowerOfTen(places - decimals)
                                : DivideRounded(mantissa, PowerOfTen(decimals - places));
  ScaledDecimal encoded = 0;
  // Rounding or added places can make the mantissa too large for the encoding, so the fit is
  // tested on the final value.
  if (!EncodeDecimal(mantissa, places, encoded)) return Result::ValueNotConvertible;
  le::PutU64(out.data(), static_cast<uint64_t>(encoded));
  return Result::Converted;
}

// The text form of a typed value bound for a string field.
Result ToText(const FieldDescriptor& from, const Slot& in, std::string& text) {
  const uint8_t* p = in.data();
  switch (from.type) {
    case fcDate: {
      const int32_t day = le::GetI32(p);
      if (!ValidDay(day)) return Result::ValueNotConvertible;
      text = DateToStr(DateTimeOf(day, 0));
      return Result::Converted;
    }
    case fcTime: {
      const int32_t ms = le::GetI32(p);
      if (!ValidTimeOfDay(ms)) return Result::ValueNotConvertible;
      // A time has no day of its own. DateDelta is the day on which a TDateTime is 0, so the
      // moment carries just the fraction of a day.
      text = TimeToStr(DateTimeOf(DateDelta, ms));
      return Result::Converted;
    }
    case fcTimestamp: {
      TTimeStamp ts;
      if (!SplitTimestamp(le::GetF64(p), ts)) return Result::ValueNotConvertible;
      text = DateTimeToStr(DateTimeOf(ts.Date, ts.Time));
      return Result::Converted;
    }
    case fcBoolean:
      text = BooleanToText(le::GetU16(p) != 0);
      return Result::Converted;
    case fcSmallInt:
      // The cast restores the sign: stored 0xFFFF is -1 here, but 65535 for a word below.
      text = IntToStr(static_cast<int16_t>(le::GetU16(p)));
      return Result::Converted;
    case fcWord:
      text = IntToStr(le::GetU16(p));
      return Result::Converted;
    case fcInteger:
      text = IntToStr(le::GetI32(p));
      return Result::Converted;
    case fcFloat: {
      const double v = le::GetF64(p);
      if (!std::isfinite(v)) return Result::ValueNotConvertible;
      text = FloatToStr(v);
      return Result::Converted;
    }
    case fcBCD:
      text = DecimalText(static_cast<ScaledDecimal>(le::GetU64(p)));
      return Result::Converted;
    default:
      return Result::PairNotConvertible;
  }
}

// A text read as a typed value.
Result FromText(std::string_view text, const FieldDescriptor& to, Slot& out) {
  uint8_t* p = out.data();
  TDateTime moment = 0;
  TTimeStamp ts;
  switch (to.type) {
    case fcDate:
      // Two steps can refuse: the text may not parse, or the moment may have no timestamp form.
      // The short circuit keeps ts from being read unless both succeed; the time and timestamp
      // cases work alike.
      if (!TryStrToDate(text, moment) || !TryDateTimeToTimeStamp(moment, ts))
        return Result::ValueNotConvertible;
      le::PutI32(p, ts.Date);
      return Result::Converted;
    case fcTime:
      if (!TryStrToTime(text, moment) || !TryDateTimeToTimeStamp(moment, ts))
        return Result::ValueNotConvertible;
      le::PutI32(p, ts.Time);
      return Result::Converted;
    case fcTimestamp:
      if (!TryStrToDateTime(text, moment) || !TryDateTimeToTimeStamp(moment, ts))
        return Result::ValueNotConvertible;
      le::PutF64(p, static_cast<double>(TimeStampToMSecs(ts)));
      return Result::Converted;
    case fcBoolean:
      // Must come first, because TextToBoolean throws for a text that is neither true nor false.
      if (!IsValidBooleanText(text)) return Result::ValueNotConvertible;
      le::PutU16(p, TextToBoolean(text) ? 1 : 0);
      return Result::Converted;
    case fcSmallInt:
    case fcWord:
    case fcInteger: {
      int64_t value = 0;
      // Parsed in 64 bits, so a number such as 3000000000 is read correctly and then refused by
      // the range test in NumericFromInteger.
      if (!TryStrToInt64(text, value)) return Result::ValueNotConvertible;
      return NumericFromInteger(value, to, out);
    }
    case fcFloat:
    case fcBCD: {
      double value = 0;
      if (!TryStrToFloat(text, value)) return Result::ValueNotConvertible;
      // Both targets go by way of a stored double, so a decimal is rounded to its places by
      // Numeric just as the value of a float field would be.
      Slot number{};
      le::PutF64(number.data(), value);
      return Numeric(fcFloat, number.data(), to, out);
    }
    default:
      return Result::PairNotConvertible;
  }
}

// Dates, times and timestamps among each other.
Result DateTimes(const FieldDescriptor& from, const Slot& in, const FieldDescriptor& to, Slot& out) {
  TTimeStamp ts;
  switch (from.type) {
    case fcDate:
      ts.Date = le::GetI32(in.data());
      if (!ValidDay(ts.Date)) return Result::ValueNotConvertible;
      break;
    case fcTime:
      // A time that becomes a timestamp gets the zero day of TDateTime, 1899-12-30, as its date.
      ts.Date = DateDelta;
      ts.Time = le::GetI32(in.data());
      if (!ValidTimeOfDay(ts.Time)) return Result::ValueNotConvertible;
      break;
    default:  // fcTimestamp
      // The split drops the time of day for a date target, so 23:59 stays on its own day and is
      // not rounded up to the next.
      if (!SplitTimestamp(le::GetF64(in.data()), ts)) return Result::ValueNotConvertible;
  }
  if (to.type == fcDate)
    le::PutI32(out.data(), ts.Date);
  else if (to.type == fcTime)
    le::PutI32(out.data(), ts.Time);
  else
    le::PutF64(out.data(), static_cast<double>(TimeStampToMSecs(ts)));
  return Result::Converted;
}

// A pair that HasValueConversion accepts, different types unless decimal.
Result Convert(const FieldDescriptor& from, const Slot& in, const FieldDescriptor& to, Slot& out) {
  // The order of the tests below matters: each one relies on the pairs that the earlier ones have
  // already taken away.
  const FieldTypeCode f = from.type, t = to.type;
  // Not even its own type takes a NaN or an infinity; bytes take anything.
  if (IsNonFiniteValue(from, in.data()) && !IsRawType(t)) return Result::ValueNotConvertible;
  // Has to precede the test for equal types: two decimal fields may differ in their places, and a
  // raw copy would keep those of the source.
  if (f == fcBCD && t == fcBCD) return Rescale(in, to, out);
  // Also takes string to string, which is why a long text is cut here, whereas the text of a
  // number or date is refused by PutWholeText.
  if (f == t || t == fcBytes || IsRawType(f)) return RawCopy(from, in, to, out);
  if (f == fcString) return FromText(TextOf(from, in), to, out);
  if (t == fcString) {
    std::string text;
    const Result r = ToText(from, in, text);
    return r == Result::Converted ? PutWholeText(text, to, out) : r;
  }
  // The equal-type, bytes and string targets are gone by now, so the target is numeric and any
  // stored word but 0 counts as 1.
  if (f == fcBoolean) return NumericFromInteger(le::GetU16(in.data()) != 0 ? 1 : 0, to, out);
  if (t == fcBoolean) {
    // Only small int and word can get here, so reading 16 bits covers the whole source value; 256
    // gives 1 as well.
    le::PutU16(out.data(), le::GetU16(in.data()) != 0 ? 1 : 0);
    return Result::Converted;
  }
  if (IsNumericType(f)) return Numeric(f, in.data(), to, out);
  // What remains are pairs of date, time and timestamp with different types.
  return DateTimes(from, in, to, out);
}

}  // namespace

bool HasValueConversion(FieldTypeCode from, FieldTypeCode to) {
  // Stands before the test for equal types, which would otherwise accept a BLOB to a BLOB.
  if (from == fcBlob || to == fcBlob) return false;
  if (from == to || to == fcBytes) return true;
  if (IsRawType(from)) return to == fcString || to == fcVarBytes;
  // Plain bytes were accepted above; the other raw types are refused as targets, since a text
  // cannot be parsed into them.
  if (from == fcString) return IsTypedValue(to);
  if (to == fcString) return true;
  if (IsNumericType(from) && IsNumericType(to)) return true;
  switch (from) {
    case fcBoolean:
      return IsNumericType(to) && to != fcFloat;
    case fcSmallInt:
    case fcWord:
      // Integer, float and decimal have no way to boolean. Another source type here would also
      // need a change in Convert, which reads 16 bits for this target.
      return to == fcBoolean;
    case fcDate:
    case fcTime:
      return to == fcTimestamp;
    case fcTimestamp:
      return to == fcDate || to == fcTime;
    default:
      return false;
  }
}

ValueConversion ConvertStoredValue(const FieldDescriptor& from, const uint8_t* value,
                                   const FieldDescriptor& to, uint8_t* result) {
  // Working on a copy is what lets value and result share a buffer. The storage sizes of both
  // fields must not exceed the 256 bytes of a slot, as nothing here checks them.
  Slot in{};
  std::memcpy(in.data(), value, from.storageSize);
  if (from.type == fcString) {
    // Bytes behind the terminator are left-overs of earlier values.
    const size_t length = TextOf(from, in).size();
    // Needed because RawCopy takes the whole storage: without it, "ab" followed by old bytes would
    // carry those bytes into a bytes field.
    std::fill(in.begin() + static_cast<std::ptrdiff_t>(length), in.end(), uint8_t{0});
  }
  Slot out{};
  Result r = Result::PairNotConvertible;
  if (HasValueConversion(from.type, to.type)) {
    try {
      r = Convert(from, in, to, out);
    } catch (const Exception&) {
      r = Result::ValueNotConvertible;
    }
  }
  // A helper may have written part of a value before it refused, so the slot is cleared as a
  // whole.
  if (r != Result::Converted) out.fill(0);
  std::memcpy(result, out.data(), to.storageSize);
  return r;
}
