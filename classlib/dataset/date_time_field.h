// TDateTimeField and its kinds. Native forms (the engine's):
//   ftDate      i32  day number, 1 = 0001-01-01
//   ftTime      i32  milliseconds since midnight
//   ftDateTime  double  day number x 86'400'000 + milliseconds
// As text: a date in the short date format, a time in the long time format,
// a date-time as date and time ("c"); text is read the same way. A native
// value outside the calendar reads as the platform's conversion error.
#pragma once

#include "classlib/dataset/field.h"

class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

  int DataSize() const override { return DataType() == ftDateTime ? 8 : 4; }

  TDateTime AsDateTime() override;
  void SetAsDateTime(TDateTime Value) override;
  double AsFloat() override { return AsDateTime(); }
  void SetAsFloat(double Value) override { SetAsDateTime(Value); }
  std::string AsString() override;
  void SetAsString(const std::string& Value) override;

 protected:
  TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant GetVarValue() override { return Variant::FromDateTime(AsDateTime()); }
  void SetVarValue(const Variant& Value) override;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}
};
