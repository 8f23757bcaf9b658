// TBooleanField: native form u16, 0 false and 1 true (any other value reads
// true). As text "True" and "False" (either accepted in any letter case).
#pragma once

#include "classlib/dataset/field.h"

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}

  int DataSize() const override { return 2; }

  bool AsBoolean() override;
  void SetAsBoolean(bool Value) override;
  std::string AsString() override;
  void SetAsString(const std::string& Value) override;

 protected:
  Variant GetVarValue() override { return Variant(AsBoolean()); }
  void SetVarValue(const Variant& Value) override { SetAsBoolean(Value.AsBoolean()); }
};
