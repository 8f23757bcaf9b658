/*
 * Holds and checks the field definitions a table is restructured to. Add goes through Insert,
 * which checks position and name, then builds the definition, whose constructor runs
 * CheckRestructureFieldDef; only a definition that passed enters the list. The list owns its
 * definitions and hands out plain pointers to them. Names are compared without regard to case
 * throughout, by way of IndexOf.
 */
#include "components/maintenance/restructure_field_defs.h"

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "components/maintenance/field_type_codes.h"
#include "components/maintenance/maintenance_messages.h"
#include "platform/win1252.h"

namespace {

constexpr size_t kMaxValueText = 50;

// what is the word put into the message: "default", "minimum" or "maximum". Exactly 50 characters
// still pass.
void CheckValueText(const std::string& text, const char* what, const std::string& field) {
  if (text.size() > kMaxValueText)
    DatabaseErrorFmt(maintenance_messages::SValueTextTooLong, {what, field});
}

}  // namespace

// The first failing check decides the error, so a ftWideString with a bad size is reported for its
// type. Description is not checked here, as it is cut when encoded.
void CheckRestructureFieldDef(const TRestructureFieldDef& Def) {
  CheckStorableType(Def.Name, Def.DataType);
  CheckFieldSize(Def.DataType, Def.Size);
  // The bounds are those of an unsigned 16-bit number.
  if (Def.FieldNo < 0 || Def.FieldNo > 65535)
    DatabaseErrorFmt(maintenance_messages::SFieldNoOutOfRange, {Def.Name, Def.FieldNo});
  CheckValueText(Def.DefaultValue, "default", Def.Name);
  CheckValueText(Def.MinValue, "minimum", Def.Name);
  CheckValueText(Def.MaxValue, "maximum", Def.Name);
}

TRestructureFieldDef::TRestructureFieldDef(std::string Name, TFieldType DataType, int Size,
                                           bool Required, std::string DefaultValue,
                                           std::string MinValue, std::string MaxValue,
                                           std::string Description, int FieldNo)
    : Name(std::move(Name)),
      DataType(DataType),
      Required(Required),
      Size(Size),
      FieldNo(FieldNo),
      DefaultValue(std::move(DefaultValue)),
      MinValue(std::move(MinValue)),
      MaxValue(std::move(MaxValue)),
      Description(std::move(Description)) {
  // Checks the members, since the string parameters of the same names have been moved from by now.
  // Raising here means the object never comes to exist.
  CheckRestructureFieldDef(*this);
}

TRestructureFieldDef* TRestructureFieldDefs::Add(const std::string& Name, TFieldType DataType,
                                                 int Size, bool Required,
                                                 const std::string& DefaultValue,
                                                 const std::string& MinValue,
                                                 const std::string& MaxValue,
                                                 const std::string& Description, int FieldNo) {
  return Insert(Count(), Name, DataType, Size, Required, DefaultValue, MinValue, MaxValue,
                Description, FieldNo);
}

TRestructureFieldDef* TRestructureFieldDefs::Insert(int Index, const std::string& Name,
                                                    TFieldType DataType, int Size, bool Required,
                                                    const std::string& DefaultValue,
                                                    const std::string& MinValue,
                                                    const std::string& MaxValue,
                                                    const std::string& Description, int FieldNo) {
  // Index equal to Count() is allowed and appends; Add relies on this.
  if (Index < 0 || Index > Count()) DatabaseErrorFmt(dbconsts::SListIndexError, {Index});
  if (Name.empty()) DatabaseError(dbconsts::SFieldNameMissing);
  if (IndexOf(Name) >= 0) DatabaseErrorFmt(dbconsts::SDuplicateFieldName, {Name});
  // Built before the list is touched, so a definition that fails its checks leaves the list as it
  // was.
  auto def = std::make_unique<TRestructureFieldDef>(Name, DataType, Size, Required, DefaultValue,
                                                    MinValue, MaxValue, Description, FieldNo);
  def->owner_ = this;
  TRestructureFieldDef* result = def.get();
  // The insertion may move the list's unique_ptrs but not the definitions themselves, so pointers
  // returned earlier stay valid until their definition is deleted.
  list_.insert(list_.begin() + Index, std::move(def));
  return result;
}

void TRestructureFieldDefs::Delete(int Index) {
  // Without this, erase with an index outside the list would be undefined behaviour.
  GetItem(Index);  // range check
  list_.erase(list_.begin() + Index);
}

// Popping from the back fixes the order of destruction, which vector's own clear leaves open.
void TRestructureFieldDefs::Clear() {
  while (!list_.empty()) list_.pop_back();
}

TRestructureFieldDef* TRestructureFieldDefs::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) DatabaseErrorFmt(dbconsts::SListIndexError, {Index});
  return list_[static_cast<size_t>(Index)].get();
}

int TRestructureFieldDefs::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (AnsiSameText(list_[i]->Name, Name)) return static_cast<int>(i);
  return -1;
}

TRestructureFieldDef* TRestructureFieldDefs::Find(const std::string& Name) const {
  const int i = IndexOf(Name);
  // DatabaseErrorFmt raises, so -1 never reaches the index below and the result is never null.
  if (i < 0) DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name});
  return list_[static_cast<size_t>(i)].get();
}
