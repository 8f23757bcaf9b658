// TBytesField (ftBytes) and TVarBytesField (ftVarBytes): Size raw bytes in
// native form, no length prefix. As text the raw bytes (a shorter text is
// padded with zeros, a longer one cut); Value is an array of byte values.
#pragma once

#include "classlib/dataset/field.h"

class TBytesField : public TField {
 public:
  explicit TBytesField(TComponent* AOwner) : TBytesField(AOwner, ftBytes) {}

  int DataSize() const override { return Size(); }

  std::string AsString() override;
  void SetAsString(const std::string& Value) override;

 protected:
  TBytesField(TComponent* AOwner, TFieldType DataType);
  Variant GetVarValue() override;
  void SetVarValue(const Variant& Value) override;
  bool IsValidSize(int Value) const override { return Value >= 1 && Value <= 65535; }
};

class TVarBytesField : public TBytesField {
 public:
  explicit TVarBytesField(TComponent* AOwner) : TBytesField(AOwner, ftVarBytes) {}
};
