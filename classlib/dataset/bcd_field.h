// TBCDField (ftBCD): a decimal with Size decimals (0..32) and Precision
// digits. The native form is 8 bytes the dataset alone understands: the
// value crosses as a currency value through the dataset's BCDToCurr and
// CurrToBCD.
#pragma once

#include "classlib/dataset/field.h"

class TBCDField : public TField {
 public:
  explicit TBCDField(TComponent* AOwner);

  int DataSize() const override { return 8; }
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value; }

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override;
  void SetAsInteger(int32_t Value) override;
  double AsFloat() override;
  void SetAsFloat(double Value) override;
  Currency AsCurrency() override;
  void SetAsCurrency(Currency Value) override;

 protected:
  Variant GetVarValue() override { return Variant::FromCurrency(AsCurrency()); }
  void SetVarValue(const Variant& Value) override;
  bool IsValidSize(int Value) const override { return Value >= 0 && Value <= 32; }

 private:
  int precision_ = 0;
};
