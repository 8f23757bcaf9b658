/*
 * Moves a decimal between its 8-byte native buffer and a Currency value, leaving the byte layout
 * to the dataset's converters; a conversion they refuse becomes a database error naming the field.
 */
#include "classlib/dataset/bcd_field.h"

#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"

// Starts with 4 decimals, as many as a Currency holds.
TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner, ftBCD) { InitSize(4); }

Variant TBCDField::ReadNumber() {
  uint8_t buffer[8] = {};
  GetData(buffer);
  Currency value = 0;
  if (!DataSet()->BCDToCurr(buffer, value)) DatabaseErrorFmt(dbconsts::SBCDConversion, {DisplayName()});
  return Variant::FromCurrency(value);
}

void TBCDField::WriteNumber(const Variant& Value) {
  const Currency value = Value.AsCurrency();
  if (DataSet() == nullptr) DatabaseErrorFmt(dbconsts::SFieldDataSetMissing, {DisplayName()});
  uint8_t buffer[8] = {};
  if (!DataSet()->CurrToBCD(value, buffer, precision_, Size())) {
    DatabaseErrorFmt(dbconsts::SBCDConversion, {DisplayName()});
  }
  SetData(buffer);
}
