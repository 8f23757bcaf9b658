/*
 * Converts the value a field is compared with into the bytes of that field's stored type, tagged
 * with the engine's type code. EncodeFilterConstant chooses the case by the field's type; each
 * case converts the value, checks the range where the conversion alone does not ensure it, and
 * writes into a zeroed buffer that Sized has made. Nothing is kept between calls, and a value that
 * is refused leaves by an exception, so no half-filled constant is returned.
 */
#include "components/filter/filter_constant.h"

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/dataset/native_codec.h"
#include "engine/format/scaled_decimal.h"
#include "platform/conversions.h"
#include "platform/date_time.h"

namespace {

bool IsText(const Variant& v) { return v.Type() == TVarType::varString; }

int32_t IntegerOf(const Variant& v) { return IsText(v) ? StrToInt(v.AsString()) : v.AsInteger(); }

// A text is read by fromText, so date, time and date-time fields share this path; for any other
// value fromText is not used.
TTimeStamp TimeStampOf(const Variant& v, TDateTime (*fromText)(std::string_view)) {
  return DateTimeToTimeStamp(IsText(v) ? fromText(v.AsString()) : v.AsDateTime());
}

TFilterConstant Sized(FieldTypeCode type, size_t size) {
  TFilterConstant c;
  c.Type = type;
  c.Bytes.assign(size, 0);
  return c;
}

[[noreturn]] void OutOfRange() { DatabaseError(dbconsts::SExprRangeError); }

// A 16-bit constant of type, refused outside low..high.
TFilterConstant Constant16(FieldTypeCode type, const Variant& value, int32_t low, int32_t high) {
  // The range is tested on the 32-bit value because the cast below would wrap: -1 for a word field
  // would be stored as 65535.
  const int32_t v = IntegerOf(value);
  if (v < low || v > high) OutOfRange();
  TFilterConstant c = Sized(type, 2);
  native::PutU16(c.Bytes.data(), static_cast<uint16_t>(v));
  return c;
}

}  // namespace

TFilterConstant EncodeFilterConstant(const TFilterFieldInfo& Field, const Variant& Value) {
  switch (Field.DataType) {
    case ftSmallint: return Constant16(fcSmallInt, Value, -32768, 32767);
    case ftInteger:
    case ftAutoInc: {
      TFilterConstant c = Sized(fcInteger, 4);
      native::PutI32(c.Bytes.data(), IntegerOf(Value));
      return c;
    }
    case ftWord: return Constant16(fcWord, Value, 0, 65535);
    case ftFloat:
    case ftCurrency: {
      TFilterConstant c = Sized(fcFloat, 8);
      native::PutF64(c.Bytes.data(), IsText(Value) ? StrToFloat(Value.AsString()) : Value.AsDouble());
      return c;
    }
    case ftBCD: {
      const Currency v = IsText(Value) ? StrToCurr(Value.AsString()) : Value.AsCurrency();
      ScaledDecimal d = 0;
      // The size is tested before its cast to uint8_t, which would turn 256 decimals into 0.
      if (Field.Size < 0 || Field.Size > MaxScaledDecimals ||
          !TryEncodeCurrencyDecimal(static_cast<uint8_t>(Field.Size), v, d))
        OutOfRange();
      TFilterConstant c = Sized(fcBCD, 8);
      native::PutU64(c.Bytes.data(), static_cast<uint64_t>(d));
      return c;
    }
    case ftDate: {
      TFilterConstant c = Sized(fcDate, 4);
      // Only the day number is kept, so a time of day in the value plays no part.
      native::PutI32(c.Bytes.data(), TimeStampOf(Value, StrToDate).Date);
      return c;
    }
    case ftTime: {
      TFilterConstant c = Sized(fcTime, 4);
      // Milliseconds since midnight: 01:00:00 gives 3600000.
      native::PutI32(c.Bytes.data(), TimeStampOf(Value, StrToTime).Time);
      return c;
    }
    case ftDateTime: {
      TFilterConstant c = Sized(fcTimestamp, 8);
      const int64_t ms = TimeStampToMSecs(TimeStampOf(Value, StrToDateTime));
      native::PutF64(c.Bytes.data(), static_cast<double>(ms));
      return c;
    }
    case ftBoolean: {
      TFilterConstant c = Sized(fcBoolean, 2);
      native::PutU16(c.Bytes.data(), Value.AsBoolean() ? 1 : 0);
      return c;
    }
    default:
      DatabaseErrorFmt(dbconsts::SExprBadField, {Field.Name});
  }
}
