/*
 * Gives number fields their typed accessors. Reads test IsNull first, because ReadNumber requires
 * a value, and give an empty text or 0 for NULL. Writes of a value end in WriteNumber.
 */
#include "classlib/dataset/numeric_field.h"

std::string TNumericField::AsString() { return IsNull() ? "" : ReadNumber().AsString(); }

void TNumericField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  WriteNumber(ParseText(Value));
}

int32_t TNumericField::AsInteger() { return IsNull() ? 0 : ReadNumber().AsInteger(); }
void TNumericField::SetAsInteger(int32_t Value) { WriteNumber(Variant(Value)); }

double TNumericField::AsFloat() { return IsNull() ? 0 : ReadNumber().AsDouble(); }
void TNumericField::SetAsFloat(double Value) { WriteNumber(Variant(Value)); }

Currency TNumericField::AsCurrency() { return IsNull() ? 0 : ReadNumber().AsCurrency(); }
void TNumericField::SetAsCurrency(Currency Value) { WriteNumber(Variant::FromCurrency(Value)); }

void TNumericField::SetVarValue(const Variant& Value) {
  // A string variant takes the text route, so an empty one clears the field instead of reaching
  // WriteNumber.
  if (Value.Type() == TVarType::varString) {
    SetAsString(Value.AsString());
  } else {
    WriteNumber(Value);
  }
}
