/*
 * Carries doubles between the 8-byte native buffer and variants. Currency differs only in
 * GetVarValue, which converts what ReadNumber gives.
 */
#include "classlib/dataset/float_field.h"

#include <cmath>

#include "classlib/dataset/native_codec.h"
#include "platform/conversions.h"
#include "platform/exceptions.h"

Variant TFloatField::ReadNumber() {
  uint8_t buffer[8] = {};
  GetData(buffer);
  return Variant(native::GetF64(buffer));
}

void TFloatField::WriteNumber(const Variant& Value) {
  const double v = Value.AsDouble();
  // Tested before SetData, so an infinity or NaN leaves the stored value as it was.
  if (!std::isfinite(v)) throw EConvertError("'" + FloatToStr(v) + "' is not a valid floating point value");
  uint8_t buffer[8];
  native::PutF64(buffer, v);
  SetData(buffer);
}

Variant TFloatField::GetVarValue() {
  if (DataType() == ftCurrency) return Variant::FromCurrency(ReadNumber().AsCurrency());
  return ReadNumber();
}
