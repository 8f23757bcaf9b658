// TIntegerField and its kinds: whole numbers with the range and native width
// of their type.
//   ftSmallint  i16  -32768..32767
//   ftInteger   i32
//   ftWord      u16  0..65535
//   ftAutoInc   i32  (the row's number)
// Fractions are rounded half to even; a value outside the range is refused
// (EDatabaseError) and the field keeps its value.
#pragma once

#include "classlib/dataset/numeric_field.h"

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger) {}

  int DataSize() const override;
  int32_t MinValue() const;
  int32_t MaxValue() const;

 protected:
  TIntegerField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner, DataType) {}
  Variant ReadNumber() override;
  void WriteNumber(const Variant& Value) override;
  Variant ParseText(const std::string& Text) override;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint) {}
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord) {}
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc) {}
};
