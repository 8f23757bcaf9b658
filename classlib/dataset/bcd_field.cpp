#include "classlib/dataset/bcd_field.h"

#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"
#include "platform/conversions.h"

TBCDField::TBCDField(TComponent* AOwner) : TField(AOwner, ftBCD) { InitSize(4); }

Currency TBCDField::AsCurrency() {
  uint8_t buffer[8] = {};
  if (!GetData(buffer)) return 0;
  Currency value = 0;
  if (!DataSet()->BCDToCurr(buffer, value)) DatabaseErrorFmt(dbconsts::SBCDConversion, {DisplayName()});
  return value;
}

void TBCDField::SetAsCurrency(Currency Value) {
  uint8_t buffer[8] = {};
  if (DataSet() == nullptr) DatabaseErrorFmt(dbconsts::SFieldDataSetMissing, {DisplayName()});
  if (!DataSet()->CurrToBCD(Value, buffer, precision_, Size())) {
    DatabaseErrorFmt(dbconsts::SBCDConversion, {DisplayName()});
  }
  SetData(buffer);
}

std::string TBCDField::AsString() { return IsNull() ? "" : CurrToStr(AsCurrency()); }

void TBCDField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  SetAsCurrency(StrToCurr(Value));
}

int32_t TBCDField::AsInteger() { return Variant::FromCurrency(AsCurrency()).AsInteger(); }
void TBCDField::SetAsInteger(int32_t Value) { SetAsCurrency(static_cast<Currency>(Value) * CurrencyScale); }

double TBCDField::AsFloat() { return static_cast<double>(CurrToFloat(AsCurrency())); }
void TBCDField::SetAsFloat(double Value) { SetAsCurrency(FloatToCurr(Value)); }

void TBCDField::SetVarValue(const Variant& Value) {
  if (Value.Type() == TVarType::varString) {
    SetAsString(Value.AsString());
  } else {
    SetAsCurrency(Value.AsCurrency());
  }
}
