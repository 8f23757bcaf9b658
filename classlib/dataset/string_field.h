// TStringField: text of at most Size characters. Native form: Size + 1 bytes,
// the characters zero-terminated. A longer text is cut to Size characters.
#pragma once

#include "classlib/dataset/field.h"

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner);

  int DataSize() const override { return Size() + 1; }

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override;
  void SetAsInteger(int32_t Value) override;
  double AsFloat() override;
  void SetAsFloat(double Value) override;
  Currency AsCurrency() override;
  void SetAsCurrency(Currency Value) override;
  bool AsBoolean() override;
  void SetAsBoolean(bool Value) override;
  TDateTime AsDateTime() override;
  void SetAsDateTime(TDateTime Value) override;

 protected:
  Variant GetVarValue() override { return Variant(AsString()); }
  void SetVarValue(const Variant& Value) override { SetAsString(Value.AsString()); }
  bool IsValidSize(int Value) const override { return Value >= 1 && Value <= 65535; }
};
