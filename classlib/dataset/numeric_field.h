// TNumericField: the one mechanism of the number fields (integer kinds,
// float and currency, BCD). A number field reads its native value as a
// variant of its own kind (Integer, Double or Currency) and writes any
// number given as a variant, converting and range-checking it for its type;
// every As... accessor and the text follow from those two operations:
//   AsString    the number's text in the field's kind (IntToStr, FloatToStr, CurrToStr)
//   SetAsString "" clears; otherwise the text is read in the field's kind
// A value that does not fit is refused and the field keeps its value.
#pragma once

#include "classlib/dataset/field.h"

class TNumericField : public TField {
 public:
  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override;
  void SetAsInteger(int32_t Value) override;
  double AsFloat() override;
  void SetAsFloat(double Value) override;
  Currency AsCurrency() override;
  void SetAsCurrency(Currency Value) override;

 protected:
  using TField::TField;
  // The stored value in the field's kind. Requires: not NULL.
  virtual Variant ReadNumber() = 0;
  // Converts Value (a number, boolean or date variant) and stores it.
  virtual void WriteNumber(const Variant& Value) = 0;
  // Reads a text in the field's kind (the platform's conversion error when
  // it is none).
  virtual Variant ParseText(const std::string& Text) = 0;

  Variant GetVarValue() override { return ReadNumber(); }
  void SetVarValue(const Variant& Value) override;
};
