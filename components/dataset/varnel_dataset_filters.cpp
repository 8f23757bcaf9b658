// TVarnelDataSet: filters on the engine cursor, find, locate and lookup.
#include <algorithm>
#include <cstring>
#include <utility>

#include "classlib/dataset/field.h"
#include "components/dataset/varnel_dataset.h"
#include "components/filter/expr_parser.h"
#include "components/filter/filter_expr.h"
#include "components/filter/filter_field_source.h"
#include "engine/engine_error.h"
#include "engine/expr/expression_node.h"
#include "engine/scope_guards.h"

namespace {

// Runs Undo once more when it raises: a closing step that a passing read
// failure stopped must not leave a filter behind.
template <typename F>
void RetriedOnce(F Undo) {
  try {
    Undo();
  } catch (...) {
    Undo();
  }
}

// The value searched for in Fields[Index]: one field takes Values itself (or
// its one element), several the elements in order.
const Variant& SearchValue(const std::vector<TField*>& Fields, const Variant& Values, size_t Index) {
  if (Fields.size() == 1 && !(Values.IsArray() && Values.ArrayCount() == 1)) return Values;
  return Values[static_cast<int>(Index)];
}

bool IsEndStatus(EngineErrorCode Status) { return Status == ec::BeginningOfFile || Status == ec::EndOfFile; }

}  // namespace

// --- Creating and switching filters ----------------------------------------------------

TFilterHandle TVarnelDataSet::CreateExprFilter(const std::string& Text, TFilterOptions Options) {
  TDataSetFilterFields fields(*this);
  TExprParser parser(fields, Text, Options);
  TFilterHandle handle;
  CheckEngineStatus(handle_->AddFilter(nullptr, parser.FilterData(), static_cast<size_t>(parser.DataSize()),
                                       nullptr, nullptr, false, handle),
                    TableFileName());
  return handle;
}

TFilterHandle TVarnelDataSet::CreateFuncFilter() {
  TFilterHandle handle;
  CheckEngineStatus(handle_->AddFilter(this, nullptr, 0, nullptr, &TVarnelDataSet::FilterCallback, false, handle),
                    TableFileName());
  return handle;
}

bool TVarnelDataSet::FilterCallback(void* UserData, const uint8_t* Record, int32_t) {
  return static_cast<TVarnelDataSet*>(UserData)->FilterRecord(Record);
}

bool TVarnelDataSet::FilterRecord(const uint8_t* Record) noexcept {
  bool accept = true;
  TRecordBuffer saved = filterBuffer_;
  ++filterDepth_;
  try {
    // The engine's copy ends at the record image; the handler may write
    // calculated fields, so it gets a whole dataset buffer.
    std::vector<uint8_t> nested;
    std::vector<uint8_t>& copy = filterDepth_ == 1 ? filterRecord_ : nested;
    copy.assign(static_cast<size_t>(layout_.RecBufSize), 0);
    std::memcpy(copy.data(), Record, static_cast<size_t>(layout_.RecordSize));
    TTempState state(*this, dsFilter);
    filterBuffer_ = copy.data();
    if (OnFilterRecord()) OnFilterRecord()(this, accept);
  } catch (...) {
    try {
      InternalHandleException();
    } catch (...) {  // nothing may reach the engine
    }
  }
  filterBuffer_ = saved;
  --filterDepth_;
  return accept;
}

void TVarnelDataSet::OpenFilters() {
  if (!Filter().empty()) exprFilter_ = CreateExprFilter(Filter(), FilterOptions());
  if (OnFilterRecord()) funcFilter_ = CreateFuncFilter();
  if (Filtered()) ActivateFilters();
}

void TVarnelDataSet::ActivateFilters() {
  try {
    for (TFilterHandle* filter : {&exprFilter_, &funcFilter_}) {
      if (!*filter) continue;
      if (handle_->ActivateFilter(*filter) != ec::None) {
        // Made anew once, as the cursor may have lost it.
        const bool expression = filter == &exprFilter_;
        (void)handle_->DropFilter(*filter);
        *filter = nullptr;
        *filter = expression ? CreateExprFilter(Filter(), FilterOptions()) : CreateFuncFilter();
        CheckEngineStatus(handle_->ActivateFilter(*filter), TableFileName());
      }
    }
  } catch (...) {
    // Both were off before: a filter the engine switched on before it
    // failed goes off too.
    for (TFilterHandle filter : {funcFilter_, exprFilter_}) {
      if (!filter) continue;
      Quietly([this, filter] { RetriedOnce([this, filter] { (void)handle_->DeactivateFilter(filter); }); });
    }
    throw;
  }
}

void TVarnelDataSet::DeactivateFilters() {
  if (funcFilter_) CheckEngineStatus(handle_->DeactivateFilter(funcFilter_), TableFileName());
  if (exprFilter_) CheckEngineStatus(handle_->DeactivateFilter(exprFilter_), TableFileName());
}

void TVarnelDataSet::SetFilterHandle(TFilterHandle& Filter, TFilterHandle Value) {
  // Any change of the filters starts over before the first row; a clone
  // made under the old filters no longer matches.
  CursorPosChanged();
  DestroyLookupCursor();
  handle_->First();
  if (Filter) (void)handle_->DropFilter(Filter);
  Filter = Value;
  if (Filtered() && Value) CheckEngineStatus(handle_->ActivateFilter(Value), TableFileName());
}

void TVarnelDataSet::SetFilterData(const std::string& Text, TFilterOptions Options) {
  if (Active()) {
    CheckBrowseMode();
    if (Text != Filter() || Options != FilterOptions()) {
      // Compiled first: a text in error leaves the old filter in force.
      TFilterHandle filter = Text.empty() ? TFilterHandle() : CreateExprFilter(Text, Options);
      SetFilterHandle(exprFilter_, filter);
    }
  }
  TDataSet::SetFilterText(Text);
  TDataSet::SetFilterOptions(Options);
  if (Active() && Filtered()) First();
}

void TVarnelDataSet::SetFilterText(const std::string& Value) { SetFilterData(Value, FilterOptions()); }

void TVarnelDataSet::SetFilterOptions(TFilterOptions Value) { SetFilterData(Filter(), Value); }

void TVarnelDataSet::SetFiltered(bool Value) {
  if (!Active()) {
    TDataSet::SetFiltered(Value);
    return;
  }
  CheckBrowseMode();
  if (Value != Filtered()) {
    CursorPosChanged();
    DestroyLookupCursor();
    handle_->First();
    if (Value) {
      ActivateFilters();
    } else {
      DeactivateFilters();
    }
    TDataSet::SetFiltered(Value);
  }
  First();
}

void TVarnelDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  if (!Active()) {
    TDataSet::SetOnFilterRecord(Value);
    return;
  }
  CheckBrowseMode();
  const bool changed = static_cast<bool>(Value) != static_cast<bool>(OnFilterRecord());
  // Made first (a refused filter changes nothing); the event stored before
  // the switch, as a filter switched on judges every row at once.
  TFilterHandle filter = changed && Value ? CreateFuncFilter() : TFilterHandle();
  TDataSet::SetOnFilterRecord(Value);
  if (changed) SetFilterHandle(funcFilter_, filter);
  if (Filtered()) First();
}

// --- Find ----------------------------------------------------------------------------------

bool TVarnelDataSet::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();
  CursorPosChanged();
  EngineErrorCode status = ec::None;
  {
    // Filters switched on for the search only go off again whatever happens.
    const bool switched = !Filtered();
    std::vector<uint8_t> from(static_cast<size_t>(std::max<int>(handle_->GetKeyLength(), 1)));
    if (switched) handle_->GetCurrentKey(from.data());
    if (switched) ActivateFilters();
    QuietClose deactivation([this] { RetriedOnce([this] { DeactivateFilters(); }); });
    if (!switched) deactivation.Dismiss();
    if (GoForward) {
      if (Restart) handle_->First();
      std::vector<uint8_t> at(from.size());
      if (!Restart && switched) handle_->GetCurrentKey(at.data());
      if (!Restart && switched && handle_->CompareKeys(from.data(), at.data()) != 0) {
        // The row searched from is hidden: switching the filters on moved
        // the cursor to the next row shown, which is the one sought.
        status = handle_->GetCurrentRecord(nullptr, false);
        if (status == ec::RecordNotFound) status = ec::EndOfFile;  // none after it
      } else {
        status = handle_->GetNextRecord(nullptr);
      }
    } else {
      if (Restart) handle_->Last();
      status = handle_->GetPriorRecord(nullptr);
    }
    if (status != ec::None && !IsEndStatus(status)) CheckEngineStatus(status, TableFileName());
    if (switched) deactivation.Close();
  }
  if (status != ec::None) return false;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

// --- Locate and lookup -----------------------------------------------------------------------

TFilterHandle TVarnelDataSet::CreateLookupFilter(const std::vector<TField*>& Fields, const Variant& Values,
                                         TLocateOptions Options) {
  TFilterOptions filterOptions;
  if (Options.Contains(loCaseInsensitive)) filterOptions.Include(foCaseInsensitive);
  TDataSetFilterFields fields(*this);
  TFilterExpr expr(fields, filterOptions);
  TExprNode* root = nullptr;
  TExprNode* last = nullptr;
  for (size_t i = 0; i < Fields.size(); ++i) {
    last = expr.NewCompareNode(Fields[i]->FieldName(), opEqual, SearchValue(Fields, Values, i));
    root = root == nullptr ? last : expr.NewNode(enOperator, opAnd, Variant(), root, last);
  }
  if (last != nullptr && Options.Contains(loPartialKey)) last->Partial = 1;
  const uint8_t* blob = expr.GetFilterData(root);
  TFilterHandle handle;
  CheckEngineStatus(handle_->AddFilter(nullptr, blob, static_cast<size_t>(expr.DataSize()), nullptr,
                                       nullptr, false, handle),
                    TableFileName());
  return handle;
}

bool TVarnelDataSet::LocateRecord(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                  bool SyncCursor) {
  // A field the dataset lacks raises before anything changes.
  const std::vector<TField*> fields = GetFieldList(KeyFields);
  CheckBrowseMode();
  CursorPosChanged();
  TRecordBuffer buffer = TempBuffer();
  const bool caseInsensitive = Options.Contains(loCaseInsensitive);
  TDataFile* cursor = MapsToIndex(fields, caseInsensitive) ? handle_ : GetLookupCursor(KeyFields, caseInsensitive);
  if (cursor != nullptr) {
    // A text longer than its field would be cut where the key is built and
    // then match another value; no stored row holds it.
    for (size_t i = 0; i < fields.size(); ++i) {
      const Variant& value = SearchValue(fields, KeyValues, i);
      if (fields[i]->DataType() == ftString && !value.IsClear() &&
          static_cast<int>(value.AsString().size()) > fields[i]->Size()) {
        return false;
      }
    }
    int fieldCount = static_cast<int>(fields.size());
    int partialLength = 0;
    {
      TTempState state(*this, dsFilter);
      TRecordBuffer saved = filterBuffer_;
      filterBuffer_ = buffer;
      struct Restore {
        TRecordBuffer& target;
        TRecordBuffer value;
        ~Restore() { target = value; }
      } restore{filterBuffer_, saved};
      handle_->InitRecord(buffer);
      for (size_t i = 0; i < fields.size(); ++i) fields[i]->SetValue(SearchValue(fields, KeyValues, i));
      if (Options.Contains(loPartialKey) && !fields.empty() && fields.back()->DataType() == ftString) {
        --fieldCount;
        partialLength = static_cast<int>(fields.back()->AsString().size());
      }
    }
    const bool found = cursor->FindKey(false, buffer, fieldCount, partialLength > 0, partialLength, buffer);
    if (found && SyncCursor && cursor != handle_) CheckEngineStatus(handle_->GotoRecordOf(*cursor), TableFileName());
    return found;
  }
  // No index serves the fields: a scan under a temporary filter, which
  // never outlives the search.
  handle_->First();
  TFilterHandle filter = CreateLookupFilter(fields, KeyValues, Options);
  TDataFile& own = *handle_;
  QuietClose drop([&own, filter] { RetriedOnce([&own, filter] { (void)own.DropFilter(filter); }); });
  CheckEngineStatus(handle_->ActivateFilter(filter), TableFileName());
  const EngineErrorCode status = handle_->GetNextRecord(buffer);
  if (status != ec::None && !IsEndStatus(status)) CheckEngineStatus(status, TableFileName());
  drop.Close();
  return status == ec::None;
}

bool TVarnelDataSet::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  GetFieldList(KeyFields);  // a missing field raises before the scroll event
  DoBeforeScroll();
  const bool found = LocateRecord(KeyFields, KeyValues, Options, true);
  if (found) {
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  }
  return found;
}

Variant TVarnelDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues,
                               const std::string& ResultFields) {
  if (!LocateRecord(KeyFields, KeyValues, {}, false)) return Variant::Null();
  TTempState state(*this, dsCalcFields);
  CalculateFields(TempBuffer());
  return FieldValues(ResultFields);
}
