// TFloatField (ftFloat) and TCurrencyField (ftCurrency): IEEE doubles.
// Native form: 8 bytes, little-endian double. A value that is not finite is
// refused. The currency field's Value is a Currency variant.
#pragma once

#include "classlib/dataset/numeric_field.h"

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat) {}

  int DataSize() const override { return 8; }

 protected:
  TFloatField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner, DataType) {}
  Variant ReadNumber() override;
  void WriteNumber(const Variant& Value) override;
  Variant ParseText(const std::string& Text) override { return Variant(StrToFloat(Text)); }
  Variant GetVarValue() override;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {}
};
