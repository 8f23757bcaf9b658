/*
 * Keeps a dataset's index definitions and picks one for a list of key fields. Searches look only
 * at the definitions now in the list and do not call Update, so a caller that needs fresh ones
 * calls Update first.
 */
#include "classlib/dataset/index_def.h"

#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field_list.h"
#include "classlib/db_consts.h"
#include "platform/win1252.h"

namespace {

// Whether the first names of index are exactly wanted (wanted not empty).
bool StartsWith(const std::vector<std::string>& index, const std::vector<std::string>& wanted) {
  // An empty list would otherwise match every index.
  if (wanted.empty() || wanted.size() > index.size()) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!AnsiSameText(index[i], wanted[i])) return false;
  }
  return true;
}

}  // namespace

TIndexDef* TIndexDefs::Add(const std::string& Name, const std::string& Fields, TIndexOptions Options) {
  // Each definition has its own heap object, so the pointer returned stays valid while the vector
  // grows, until Clear.
  items_.push_back(std::make_unique<TIndexDef>(Name, Fields, Options));
  return items_.back().get();
}

TIndexDef* TIndexDefs::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(Format(dbconsts::SListIndexError, {Index}));
  return items_[static_cast<size_t>(Index)].get();
}

void TIndexDefs::Update() {
  if (dataSet_ != nullptr) dataSet_->UpdateIndexDefs();
}

TIndexDef* TIndexDefs::GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const {
  const std::vector<std::string> wanted = SplitFieldNames(Fields);
  TIndexDef* prefix = nullptr;
  for (const auto& def : items_) {
    if (CaseInsensitive && !def->Options.Contains(ixCaseInsensitive)) continue;
    const std::vector<std::string> keys = SplitFieldNames(def->Fields);
    if (!StartsWith(keys, wanted)) continue;
    // An exact match ends the search even when a longer index came earlier. For "A;B" with indexes
    // "A;B;C" and then "A;B", the first is only remembered and the second is returned.
    if (keys.size() == wanted.size()) return def.get();
    if (prefix == nullptr) prefix = def.get();
  }
  return prefix;
}

TIndexDef* TIndexDefs::FindIndexForFields(const std::string& Fields) const {
  TIndexDef* def = GetIndexForFields(Fields, false);
  if (def == nullptr) DatabaseErrorFmt(dbconsts::SNoIndexForFields, {Fields});
  return def;
}
