/*
 * Keeps an ordered, owning list of query parameters and finds them by name. Lookup ignores case
 * and stops at the first match, whereas AssignValues and IsEqual compare names exactly. AddParam
 * and Detach update the list and the parameter's back pointer together, and deleting a parameter
 * takes the same path through its destructor. DefineProperties hands the binary reader and writer
 * to the filer.
 */
#include "components/params/varnel_params.h"

#include <algorithm>

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/stream.h"
#include "platform/win1252.h"

TVarnelParams::~TVarnelParams() { Clear(); }

TVarnelParam* TVarnelParams::At(int Index) const {
  if (Index < 0 || Index >= Count()) DatabaseErrorFmt(dbconsts::SListIndexError, {Index});
  return items_[static_cast<size_t>(Index)];
}

// With the names a, b, A, index 2 returns the parameter at index 0; use At to reach the third one
// itself.
TVarnelParam* TVarnelParams::GetItem(int Index) const { return ParamByName(At(Index)->Name()); }

TVarnelParam* TVarnelParams::FindParam(const std::string& Name) const {
  for (TVarnelParam* p : items_)
    if (AnsiSameText(p->Name(), Name)) return p;
  return nullptr;
}

TVarnelParam* TVarnelParams::ParamByName(const std::string& Name) const {
  TVarnelParam* p = FindParam(Name);
  if (!p) DatabaseErrorFmt(dbconsts::SParameterNotFound, {Name});
  return p;
}

TVarnelParam* TVarnelParams::CreateParam(TFieldType FldType, const std::string& ParamName,
                                         TParamType ParamType) {
  auto* p = new TVarnelParam(this, ParamType);
  p->SetName(ParamName);
  p->SetDataType(FldType);
  return p;
}

void TVarnelParams::AddParam(TVarnelParam* Param) {
  // Adding a parameter twice must not list it twice, or it would be owned twice.
  if (Param->paramList_ == this) return;
  if (Param->paramList_) Param->paramList_->Detach(Param);
  items_.push_back(Param);
  Param->paramList_ = this;
}

void TVarnelParams::RemoveParam(TVarnelParam* Param) {
  if (Param->paramList_ == this) Detach(Param);
}

// Does not free the parameter; the others keep their order.
void TVarnelParams::Detach(TVarnelParam* Param) {
  items_.erase(std::remove(items_.begin(), items_.end(), Param), items_.end());
  Param->paramList_ = nullptr;
}

void TVarnelParams::Clear() {
  while (!items_.empty()) delete items_.back();  // each leaves the list
}

void TVarnelParams::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TVarnelParams*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Must come before Clear, which would free the very parameters about to be copied.
  if (other == this) return;
  Clear();
  // Created as ptUnknown so that AssignParam takes over the source's parameter type.
  for (TVarnelParam* p : other->items_) (new TVarnelParam(this, ptUnknown))->AssignParam(*p);
}

void TVarnelParams::AssignTo(TPersistent* Dest) {
  if (auto* other = dynamic_cast<TVarnelParams*>(Dest)) {
    other->Assign(this);
    return;
  }
  TPersistent::AssignTo(Dest);
}

// Copies through AssignParam, so data type, null and bound flags come along with the value.
// Parameters found just in Other are not added.
void TVarnelParams::AssignValues(const TVarnelParams& Other) {
  for (TVarnelParam* own : items_) {
    for (TVarnelParam* p : Other.items_) {
      if (p->Name() == own->Name()) {
        own->AssignParam(*p);
        break;
      }
    }
  }
}

// Compares position by position: the same parameters in another order are not equal.
bool TVarnelParams::IsEqual(const TVarnelParams& Other) const {
  if (Count() != Other.Count()) return false;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!items_[i]->IsEqual(*Other.items_[i])) return false;
  return true;
}

void TVarnelParams::DefineProperties(TFiler& Filer) {
  bool hasData = Count() > 0;
  if (Filer.Ancestor) {
    auto* ancestor = dynamic_cast<TVarnelParams*>(Filer.Ancestor);
    // An emptied list is still written when the ancestor's has parameters; otherwise loading would
    // bring the ancestor's back.
    hasData = !ancestor || !IsEqual(*ancestor);
  }
  Filer.DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadBinaryData(Stream); },
      [this](TStream& Stream) { WriteBinaryData(Stream); }, hasData);
}
