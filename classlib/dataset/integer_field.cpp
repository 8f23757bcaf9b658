#include "classlib/dataset/integer_field.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "classlib/dataset/native_codec.h"
#include "platform/conversions.h"

int TIntegerField::DataSize() const { return (DataType() == ftSmallint || DataType() == ftWord) ? 2 : 4; }

int32_t TIntegerField::MinValue() const {
  if (DataType() == ftSmallint) return -32768;
  if (DataType() == ftWord) return 0;
  return std::numeric_limits<int32_t>::min();
}

int32_t TIntegerField::MaxValue() const {
  if (DataType() == ftSmallint) return 32767;
  if (DataType() == ftWord) return 65535;
  return std::numeric_limits<int32_t>::max();
}

int32_t TIntegerField::AsInteger() {
  uint8_t buffer[4] = {};
  if (!GetData(buffer)) return 0;
  if (DataType() == ftSmallint) return native::GetI16(buffer);
  if (DataType() == ftWord) return native::GetU16(buffer);
  return native::GetI32(buffer);
}

void TIntegerField::SetAsInteger(int32_t Value) {
  if (Value < MinValue() || Value > MaxValue()) {
    RangeError(IntToStr(Value), IntToStr(MinValue()), IntToStr(MaxValue()));
  }
  uint8_t buffer[4] = {};
  if (DataSize() == 2) {
    native::PutU16(buffer, static_cast<uint16_t>(Value));
  } else {
    native::PutI32(buffer, Value);
  }
  SetData(buffer);
}

std::string TIntegerField::AsString() { return IsNull() ? "" : IntToStr(AsInteger()); }

void TIntegerField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  int64_t v = 0;
  if (!TryStrToInt64(Value, v)) v = StrToInt(Value);  // raises the conversion error
  if (v < MinValue() || v > MaxValue()) RangeError(Value, IntToStr(MinValue()), IntToStr(MaxValue()));
  SetAsInteger(static_cast<int32_t>(v));
}

double TIntegerField::AsFloat() { return AsInteger(); }

void TIntegerField::SetAsFloat(double Value) {
  const double r = std::nearbyint(Value);
  if (!std::isfinite(r) || r < MinValue() || r > MaxValue()) {
    RangeError(FloatToStr(Value), IntToStr(MinValue()), IntToStr(MaxValue()));
  }
  SetAsInteger(static_cast<int32_t>(r));
}

Currency TIntegerField::AsCurrency() { return static_cast<Currency>(AsInteger()) * CurrencyScale; }

void TIntegerField::SetAsCurrency(Currency Value) { SetAsFloat(static_cast<double>(CurrToFloat(Value))); }

void TIntegerField::SetVarValue(const Variant& Value) {
  switch (Value.Type()) {
    case TVarType::varString: SetAsString(Value.AsString()); break;
    case TVarType::varDouble:
    case TVarType::varDate: SetAsFloat(Value.AsDouble()); break;
    case TVarType::varCurrency: SetAsCurrency(Value.AsCurrency()); break;
    default: SetAsInteger(Value.AsInteger()); break;
  }
}
