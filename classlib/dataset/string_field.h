// TStringField: text of at most Size characters. Native form: Size + 1 bytes,
// the characters zero-terminated. A longer text is cut to Size characters.
// The other accessors read and write the text (an empty text reads as 0 or
// False; a text that is no number, boolean or date raises the conversion
// error).
#pragma once

#include "classlib/dataset/field.h"

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner);

  int DataSize() const override { return Size() + 1; }

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override { return TextValue().AsInteger(); }
  void SetAsInteger(int32_t Value) override { SetVarValue(Variant(Value)); }
  double AsFloat() override { return TextValue().AsDouble(); }
  void SetAsFloat(double Value) override { SetVarValue(Variant(Value)); }
  Currency AsCurrency() override { return TextValue().AsCurrency(); }
  void SetAsCurrency(Currency Value) override { SetVarValue(Variant::FromCurrency(Value)); }
  bool AsBoolean() override { return TextValue().AsBoolean(); }
  void SetAsBoolean(bool Value) override { SetVarValue(Variant(Value)); }
  TDateTime AsDateTime() override { return TextValue().AsDateTime(); }
  void SetAsDateTime(TDateTime Value) override { SetVarValue(Variant::FromDateTime(Value)); }

 protected:
  Variant GetVarValue() override { return Variant(AsString()); }
  void SetVarValue(const Variant& Value) override { SetAsString(Value.AsString()); }
  bool IsValidSize(int Value) const override { return Value >= 1 && Value <= 65535; }

 private:
  // The text as a variant; Empty for an empty text.
  Variant TextValue();
};
