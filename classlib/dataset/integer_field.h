// TIntegerField and its kinds: whole numbers with the range and native width
// of their type.
//   ftSmallint  i16  -32768..32767
//   ftInteger   i32
//   ftWord      u16  0..65535
//   ftAutoInc   i32  (the row's number; usually read-only in practice)
// Floats are rounded half to even; a value outside the range is refused
// (EDatabaseError) and the field keeps its value.
#pragma once

#include "classlib/dataset/field.h"

class TIntegerField : public TField {
 public:
  explicit TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger) {}

  int DataSize() const override;
  int32_t MinValue() const;
  int32_t MaxValue() const;

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;
  int32_t AsInteger() override;
  void SetAsInteger(int32_t Value) override;
  double AsFloat() override;
  void SetAsFloat(double Value) override;
  Currency AsCurrency() override;
  void SetAsCurrency(Currency Value) override;

 protected:
  TIntegerField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant GetVarValue() override { return Variant(AsInteger()); }
  void SetVarValue(const Variant& Value) override;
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
