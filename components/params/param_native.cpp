// The native form of a parameter's value: the engine's stored form of its
// data type (little-endian).
//
//   ftString, ftMemo        characters, then a zero       length + 1
//   ftSmallint / ftWord     i16 / u16                      2
//   ftBoolean               u16 1 or 0                     2
//   ftInteger, ftAutoInc    i32                            4
//   ftDate                  i32 day number (1 = 0001-01-01) 4
//   ftTime                  i32 milliseconds of the day    4
//   ftFloat, ftCurrency     double                         8
//   ftBCD                   ScaledDecimal, 4 decimals      8
//   ftDateTime              double timestamp milliseconds  8
#include <cmath>
#include <cstring>

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/dataset/native_codec.h"
#include "components/params/params_messages.h"
#include "components/params/varnel_param.h"
#include "engine/format/scaled_decimal.h"
#include "platform/date_time.h"

// Gives 0 for whatever has no fixed size: strings and memos, whose length depends on the value, as
// well as unknown and unsupported types. Callers must sort these out themselves.
int TVarnelParam::FixedDataSize(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime: return 8;
    default: return 0;
  }
}

int TVarnelParam::GetDataSize() const {
  switch (dataType_) {
    case ftUnknown: DatabaseErrorFmt(params_messages::SUnknownParamType, {name_});
    case ftString:
    // The extra byte is the closing zero: "abc" needs 4, an empty text 1.
    case ftMemo: return static_cast<int>(AsString().size()) + 1;
    default: break;
  }
  const int size = FixedDataSize(dataType_);
  if (size == 0) DatabaseErrorFmt(params_messages::SUnsupportedParamType, {name_});
  return size;
}

// Buffer must have room for GetDataSize() bytes; no size is passed, so nothing here can check it.
void TVarnelParam::GetData(void* Buffer) const {
  auto* out = static_cast<uint8_t*>(Buffer);
  const auto outOfRange = [this]() { DatabaseErrorFmt(params_messages::SParamOutOfRange, {name_}); };
  switch (dataType_) {
    case ftString: {
      const std::string text = AsString();
      std::memcpy(out, text.data(), text.size());
      out[text.size()] = 0;
      return;
    }
    case ftSmallint: {
      const int32_t v = AsInteger();
      // Tested before the cast, which would otherwise turn 40000 into -25536 without notice.
      if (v < -32768 || v > 32767) outOfRange();
      native::PutI16(out, static_cast<int16_t>(v));
      return;
    }
    case ftWord: {
      const int32_t v = AsInteger();
      // 65535 is the last value that fits; 65536 would be stored as 0.
      if (v < 0 || v > 65535) outOfRange();
      native::PutU16(out, static_cast<uint16_t>(v));
      return;
    }
    case ftBoolean: native::PutU16(out, AsBoolean() ? 1 : 0); return;
    case ftInteger:
    case ftAutoInc: native::PutI32(out, AsInteger()); return;
    // Date and time both come from splitting the value into day number and milliseconds; each type
    // stores just its own half.
    case ftDate: native::PutI32(out, DateTimeToTimeStamp(AsDateTime()).Date); return;
    case ftTime: native::PutI32(out, DateTimeToTimeStamp(AsDateTime()).Time); return;
    case ftFloat:
    case ftCurrency: native::PutF64(out, AsFloat()); return;
    case ftBCD: {
      ScaledDecimal d = 0;
      // A false result means the value does not fit with 4 decimals, the scale BuildParamRecord
      // declares for BCD parameters.
      if (!TryEncodeCurrencyDecimal(4, AsBCD(), d)) outOfRange();
      native::PutU64(out, static_cast<uint64_t>(d));
      return;
    }
    case ftDateTime: {
      // Day and time become one count of milliseconds: noon on day 1 is 86400000 + 43200000 =
      // 129600000.
      const int64_t ms = TimeStampToMSecs(DateTimeToTimeStamp(AsDateTime()));
      native::PutF64(out, static_cast<double>(ms));
      return;
    }
    default:
      GetDataSize();  // raises for unknown types
      DatabaseErrorFmt(params_messages::SUnsupportedParamType, {name_});
  }
}

void TVarnelParam::SetData(const void* Buffer, int Size) {
  const auto* in = static_cast<const uint8_t*>(Buffer);
  if (dataType_ == ftString) {
    // The text ends at the first zero or after Size bytes, whichever comes first, so a buffer
    // without a zero is not read past its end. The bytes "ab", zero, "x" with Size 4 give "ab"; a
    // Size of 0 or less gives an empty string without reading Buffer.
    const int length = Size <= 0 ? 0 : static_cast<int>(strnlen(reinterpret_cast<const char*>(in),
                                                                static_cast<size_t>(Size)));
    SetAsString(std::string(reinterpret_cast<const char*>(in), static_cast<size_t>(length)));
    return;
  }
  const int size = FixedDataSize(dataType_);
  if (size == 0) {
    GetDataSize();  // raises for unknown types
    DatabaseErrorFmt(params_messages::SUnsupportedParamType, {name_});
  }
  // Must precede the reads below, which take size bytes unchecked. A longer buffer is accepted and
  // its excess ignored.
  if (Size < size) DatabaseError(dbconsts::SInvalidVersion);
  switch (dataType_) {
    case ftSmallint: SetAsSmallInt(native::GetI16(in)); return;
    case ftWord: SetAsWord(native::GetU16(in)); return;
    // Every nonzero value reads as true, though GetData writes only 1 or 0.
    case ftBoolean: SetAsBoolean(native::GetU16(in) > 0); return;
    case ftInteger: SetAsInteger(native::GetI32(in)); return;
    case ftAutoInc: SetValue(ftAutoInc, Variant(native::GetI32(in))); return;
    // The time part comes first in the timestamp, so 0 here means midnight of that day.
    case ftDate: SetAsDate(TimeStampToDateTime({0, native::GetI32(in)})); return;
    case ftTime: {
      const int32_t ms = native::GetI32(in);
      // The last valid value is 86399999, one millisecond before midnight.
      if (ms < 0 || ms >= MSecsPerDay) DatabaseError(dbconsts::SInvalidVersion);
      // A time is a fraction of a day: 43200000 becomes 0.5.
      SetAsTime(static_cast<double>(ms) / MSecsPerDay);
      return;
    }
    case ftFloat: SetAsFloat(native::GetF64(in)); return;
    case ftCurrency: SetAsCurrency(native::GetF64(in)); return;
    case ftBCD: {
      Currency c = 0;
      if (!TryDecodeCurrencyDecimal(static_cast<ScaledDecimal>(native::GetU64(in)), c))
        DatabaseError(dbconsts::SInvalidVersion);
      SetAsBCD(c);
      return;
    }
    case ftDateTime: {
      // The range is settled before the cast below, as converting a double that does not fit
      // int64_t is undefined. isfinite is needed because NaN would slip through both comparisons.
      const double ms = native::GetF64(in);
      // Within the timestamps of 0001-01-01 to 9999-12-31.
      if (!std::isfinite(ms) || ms < 0 || ms > 3.2e17) DatabaseError(dbconsts::SInvalidVersion);
      SetAsDateTime(TimeStampToDateTime(MSecsToTimeStamp(static_cast<int64_t>(ms))));
      return;
    }
    // Not reached: each type with a nonzero FixedDataSize has its case above.
    default: return;
  }
}
