// TFloatField (ftFloat) and TCurrencyField (ftCurrency): IEEE doubles.
// Native form: 8 bytes, little-endian double. A value that is not finite is
// refused. The currency field's Value is a Currency variant.
#pragma once

#include "classlib/dataset/field.h"

class TFloatField : public TField {
 public:
  explicit TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat) {}

  int DataSize() const override { return 8; }

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override;
  void SetAsInteger(int32_t Value) override;
  double AsFloat() override;
  void SetAsFloat(double Value) override;
  Currency AsCurrency() override;
  void SetAsCurrency(Currency Value) override;

 protected:
  TFloatField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant GetVarValue() override;
  void SetVarValue(const Variant& Value) override;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {}
};
