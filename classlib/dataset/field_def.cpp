/*
 * Holds the column definitions of a dataset in order and makes fields from them. Add refuses a
 * name that differs from a present one only in case, so IndexOf and Find can stop at the first
 * match; Update leaves the refill to the dataset.
 */
#include "classlib/dataset/field_def.h"

#include "classlib/database_error.h"
#include "classlib/dataset/bcd_field.h"
#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "classlib/dataset/field_classes.h"
#include "classlib/db_consts.h"
#include "platform/win1252.h"

TField* TFieldDef::CreateField(TComponent* AOwner) const {
  if (!HasFieldClass(DataType)) DatabaseErrorFmt(dbconsts::SNoFieldClass, {Name, FieldTypeName(DataType)});
  // Held by a unique_ptr because SetSize can raise; release hands the finished field to the
  // caller.
  std::unique_ptr<TField> field(CreateFieldOfType(AOwner, DataType));
  field->SetFieldName(Name);
  // An equal size skips SetSize and with it the range check.
  if (field->Size() != Size) field->SetSize(Size);
  field->SetRequired(Required);
  if (InternalCalcField) field->SetFieldKind(fkInternalCalc);
  if (auto* bcd = dynamic_cast<TBCDField*>(field.get())) bcd->SetPrecision(Precision);
  return field.release();
}

TFieldDef* TFieldDefs::Add(const std::string& Name, TFieldType DataType, int Size, bool Required) {
  if (Name.empty()) DatabaseError(dbconsts::SFieldNameMissing);
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {Name});
  // Numbers run one ahead of positions: the first definition, at index 0, gets FieldNo 1.
  items_.push_back(std::make_unique<TFieldDef>(Name, DataType, Size, Required, Count() + 1));
  return items_.back().get();
}

TFieldDef* TFieldDefs::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format(dbconsts::SListIndexError, {Index}));
  return items_[static_cast<size_t>(Index)].get();
}

int TFieldDefs::IndexOf(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    if (AnsiSameText(items_[static_cast<size_t>(i)]->Name, Name)) return i;
  }
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& Name) const {
  const int i = IndexOf(Name);
  if (i < 0) DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name});
  return items_[static_cast<size_t>(i)].get();
}

void TFieldDefs::Update() {
  if (dataSet_ != nullptr) dataSet_->InitFieldDefs();
}
