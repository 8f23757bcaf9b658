#include "classlib/dataset/float_field.h"

#include <cmath>

#include "classlib/dataset/native_codec.h"
#include "platform/conversions.h"
#include "platform/exceptions.h"

double TFloatField::AsFloat() {
  uint8_t buffer[8] = {};
  return GetData(buffer) ? native::GetF64(buffer) : 0;
}

void TFloatField::SetAsFloat(double Value) {
  if (!std::isfinite(Value)) throw EConvertError("'" + FloatToStr(Value) + "' is not a valid floating point value");
  uint8_t buffer[8];
  native::PutF64(buffer, Value);
  SetData(buffer);
}

std::string TFloatField::AsString() { return IsNull() ? "" : FloatToStr(AsFloat()); }

void TFloatField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  SetAsFloat(StrToFloat(Value));
}

int32_t TFloatField::AsInteger() { return Variant(AsFloat()).AsInteger(); }
void TFloatField::SetAsInteger(int32_t Value) { SetAsFloat(Value); }

Currency TFloatField::AsCurrency() { return FloatToCurr(AsFloat()); }
void TFloatField::SetAsCurrency(Currency Value) { SetAsFloat(static_cast<double>(CurrToFloat(Value))); }

Variant TFloatField::GetVarValue() {
  if (DataType() == ftCurrency) return Variant::FromCurrency(AsCurrency());
  return Variant(AsFloat());
}

void TFloatField::SetVarValue(const Variant& Value) {
  if (Value.Type() == TVarType::varString) {
    SetAsString(Value.AsString());
  } else {
    SetAsFloat(Value.AsDouble());
  }
}
