/*
 * Serves the 16-bit and 32-bit whole-number kinds with one set of methods that branch on DataType.
 * The type fixes the width, the limits and the sign handling, and WriteNumber checks the limits
 * before it encodes.
 */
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

Variant TIntegerField::ReadNumber() {
  uint8_t buffer[4] = {};
  GetData(buffer);
  // The sign matters when widening: bytes FF FF read as -1 for ftSmallint but as 65535 for ftWord.
  if (DataType() == ftSmallint) return Variant(static_cast<int32_t>(native::GetI16(buffer)));
  if (DataType() == ftWord) return Variant(static_cast<int32_t>(native::GetU16(buffer)));
  return Variant(native::GetI32(buffer));
}

void TIntegerField::WriteNumber(const Variant& Value) {
  // Rounded half to even and checked as a double, which holds every int32
  // and every value the other kinds can bring.
  const double wanted = Value.Type() == TVarType::varInteger ? Value.AsInteger() : Value.AsDouble();
  // Rounding comes before the range check. For ftSmallint, 32767.4 becomes 32767 and fits, while
  // 32767.5 becomes 32768 and is refused.
  const double v = std::nearbyint(wanted);
  if (!std::isfinite(v) || v < MinValue() || v > MaxValue()) {
    RangeError(Value.Type() == TVarType::varInteger ? Value.AsString() : FloatToStr(wanted), IntToStr(MinValue()),
               IntToStr(MaxValue()));
  }
  uint8_t buffer[4] = {};
  if (DataSize() == 2) {
    // Goes through int32_t because converting a negative double straight to an unsigned type is
    // undefined. A Smallint -1 becomes 0xFFFF.
    native::PutU16(buffer, static_cast<uint16_t>(static_cast<int32_t>(v)));
  } else {
    native::PutI32(buffer, static_cast<int32_t>(v));
  }
  SetData(buffer);
}

Variant TIntegerField::ParseText(const std::string& Text) {
  int32_t small = 0;
  if (TryStrToInt(Text, small)) return Variant(small);
  return Variant(static_cast<double>(StrToInt64(Text)));  // too big for the kind: refused by WriteNumber
}
