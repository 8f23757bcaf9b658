// TBCDField (ftBCD): a decimal with Size decimals (0..32) and Precision
// digits. The native form is 8 bytes the dataset alone understands: the
// value crosses as a currency value through the dataset's BCDToCurr and
// CurrToBCD.
#pragma once

#include "classlib/dataset/numeric_field.h"

class TBCDField : public TNumericField {
 public:
  explicit TBCDField(TComponent* AOwner);

  int DataSize() const override { return 8; }
  int Precision() const { return precision_; }
  void SetPrecision(int Value) { precision_ = Value; }

 protected:
  Variant ReadNumber() override;
  void WriteNumber(const Variant& Value) override;
  Variant ParseText(const std::string& Text) override { return Variant::FromCurrency(StrToCurr(Text)); }
  bool IsValidSize(int Value) const override { return Value >= 0 && Value <= 32; }

 private:
  int precision_ = 0;
};
