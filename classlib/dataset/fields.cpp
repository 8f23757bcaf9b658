/*
 * Looks up a dataset's fields by position, name or definition number in a vector of plain
 * pointers. Searches walk the list from the front, so the first match wins. Fields and FieldByName
 * raise on a miss; the other lookups answer -1 or nullptr.
 */
#include "classlib/dataset/fields.h"

#include <algorithm>

#include "classlib/database_error.h"
#include "classlib/dataset/field.h"
#include "classlib/db_consts.h"
#include "platform/win1252.h"

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format(dbconsts::SListIndexError, {Index}));
  return list_[static_cast<size_t>(Index)];
}

int TFields::IndexOf(const TField* Field) const {
  const auto it = std::find(list_.begin(), list_.end(), Field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

TField* TFields::FindField(const std::string& Name) const {
  for (TField* f : list_) {
    if (AnsiSameText(f->FieldName(), Name)) return f;
  }
  return nullptr;
}

TField* TFields::FieldByName(const std::string& Name) const {
  TField* f = FindField(Name);
  if (f == nullptr) DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name});
  return f;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  // Numbers start at 1, so a field numbered 0 or less is never found here.
  if (FieldNo < 1) return nullptr;
  for (TField* f : list_) {
    if (f->FieldNo() == FieldNo) return f;
  }
  return nullptr;
}

void TFields::Add(TField* Field) {
  // A field already listed keeps its place.
  if (IndexOf(Field) < 0) list_.push_back(Field);
}

void TFields::Remove(TField* Field) { list_.erase(std::remove(list_.begin(), list_.end(), Field), list_.end()); }
