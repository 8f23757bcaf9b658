// TDataSet: opening and closing, state, events, fields and the default
// behaviour of the protocol. Navigation and the window are in
// dataset_navigation.cpp, editing in dataset_editing.cpp.
#include "classlib/dataset/dataset.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "classlib/application.h"
#include "classlib/database_error.h"
#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field.h"
#include "classlib/dataset/field_list.h"
#include "classlib/db_consts.h"

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner), fieldDefs_(this) {}

TDataSet::~TDataSet() {
  Destroying();
  // A descendant closes in its own destructor; what is left is torn down
  // with the base behaviour.
  if (Active()) {
    try {
      CloseDataSet();
    } catch (...) {
      // A destructor never throws; the close was best effort.
    }
  }
  ReleaseBuffers();
  // Each pass shortens the list: SetDataSet(nullptr) comes back through RemoveDataSource, and the
  // other branch pops the entry itself.
  while (!dataSources_.empty()) {
    TDataSource* source = dataSources_.back();
    if (source->DataSet() == this) {
      source->SetDataSet(nullptr);
    } else {
      // Told already by the owner that the dataset goes: it let go itself.
      dataSources_.pop_back();
    }
  }
  while (fields_.Count() > 0) {
    TField* last = fields_.list_.back();
    // The field is unhooked on both sides before it is deleted, so its destructor finds neither a
    // dataset nor itself in the list.
    last->dataSet_ = nullptr;
    fields_.list_.pop_back();
    delete last;
  }
}

// --- Opening and closing -------------------------------------------------------------

void TDataSet::SetActive(bool Value) {
  // While the component is being loaded the value is only remembered; Loaded opens the dataset
  // afterwards.
  if (ComponentState().Contains(csLoading)) {
    streamedActive_ = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    OpenDataSet();
  } else {
    CloseDataSet();
  }
}

// The state changes last, so data links hear of the open dataset only once its first rows are in
// the window, and a failed open never shows them dsBrowse.
void TDataSet::OpenDataSet() {
  // OpenCursor sets this just before InternalOpen, which tells the clean-up whether there is
  // anything for InternalClose to undo.
  internalOpenBegan_ = false;
  try {
    OpenCursor(false);
    bufferCount_ = WantedBufferCount();
    BufferAllocator allocator(*this);
    window_.SetCapacity(bufferCount_, allocator);
    FirstRows();
  } catch (...) {
    CleanUpAfterFailedOpen();
    throw;
  }
  SetState(dsBrowse);
}

void TDataSet::CleanUpAfterFailedOpen() {
  // The first error is the one reported; the clean-up swallows its own.
  if (internalOpenBegan_) {
    try {
      InternalClose();
    } catch (...) {
    }
  }
  try {
    CloseCursor();
  } catch (...) {
  }
  ReleaseBuffers();
  BindFields(false);
  // defaultFields_ belongs to this open only if OpenCursor got as far as setting it; before that
  // it may be left from an earlier one, and fields that should stay would be destroyed.
  if (internalOpenBegan_ && defaultFields_) DestroyFields();
  internalOpenBegan_ = false;
  bof_ = eof_ = true;
  modified_ = false;
}

// Every step runs even if an earlier one throws, so the dataset ends up closed in any case; the
// first exception is kept and raised again at the end.
void TDataSet::CloseDataSet() {
  std::exception_ptr first;
  auto run = [&first](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  };
  // Goes first, so that links turn inactive while the buffers and the cursor still exist.
  run([this] { SetState(dsInactive); });
  // Needs the cursor still open, since a BLOB field closes its BLOB here.
  run([this] { FreeFieldBuffers(); });
  ReleaseBuffers();
  run([this] { InternalClose(); });
  run([this] { CloseCursor(); });
  BindFields(false);
  if (defaultFields_) DestroyFields();
  internalOpenBegan_ = false;
  bof_ = eof_ = true;
  modified_ = false;
  if (first) std::rethrow_exception(first);
}

void TDataSet::ReleaseBuffers() {
  BufferAllocator allocator(*this);
  window_.Release(allocator);
  // May point at one of the buffers just released.
  calcBuffer_ = nullptr;
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(dbconsts::SDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(dbconsts::SDataSetOpen);
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) {
    // Cleared before Open, so an open that fails is not tried again by a later Loaded.
    streamedActive_ = false;
    Open();
  }
}

// --- State and events ----------------------------------------------------------------

void TDataSet::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  state_ = Value;
  // Every real change of state starts unmodified; setting the same state again returns above and
  // keeps the flag.
  modified_ = false;
  DataEvent(deUpdateState);
}

TDataSet::TTempState::TTempState(TDataSet& DataSet, TDataSetState State)
    : dataSet_(DataSet), saved_(DataSet.state_), modified_(DataSet.modified_) {
  // Written directly, because SetState would clear modified_ and notify the data sources. The
  // silence is a count, so temporary states can nest.
  dataSet_.state_ = State;
  ++dataSet_.silentCount_;
}

TDataSet::TTempState::~TTempState() {
  dataSet_.state_ = saved_;
  // Field writes made meanwhile may have set the flag in DataEvent; they must not make the record
  // look edited.
  dataSet_.modified_ = modified_;
  --dataSet_.silentCount_;
}

// For a field change the order matters: the record is marked modified, calculated fields are
// worked out again, the data sources are told, and the field's own Change comes last. Controls
// thus already read the new calculated values.
void TDataSet::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  const bool fieldChange = Event == deFieldChange && Info.Field != nullptr;
  if (fieldChange) {
    const TFieldKind kind = Info.Field->FieldKind();
    if (kind == fkData || kind == fkInternalCalc) modified_ = true;
    // GetCalcFields raises silentCount_, so a data field written during the calculation does not
    // start another one.
    if (silentCount_ == 0 && kind == fkData && calcFieldsSize_ > 0 &&
        (state_ == dsEdit || state_ == dsInsert)) {
      GetCalcFields(ActiveBuffer());
    }
  }
  NotifyDataSources(Event, Info);
  if (fieldChange && silentCount_ == 0) Info.Field->Change();
}

void TDataSet::NotifyDataSources(TDataEvent Event, TDataEventInfo Info) {
  if (silentCount_ > 0) return;
  // These two events ask controls to hand over pending input, which a post needs even while their
  // display is disabled.
  if (disableCount_ > 0 && Event != deUpdateRecord && Event != deCheckBrowseMode) return;
  // Copy: a handler may detach data sources.
  const std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* source : sources) {
    if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end()) {
      source->DataEvent(Event, Info);
    }
  }
}

void TDataSet::DisableControls() {
  if (disableCount_++ == 0) disableState_ = state_;
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls is ignored. After two disables the first call only
  // lowers the count to 1; the second brings it to 0 and notifies.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  // The state goes first, so links that must open or close do so before they are told to read the
  // rows again. These two events stand in for all those held back.
  NotifyDataSources(deUpdateState, {});
  if (Active()) NotifyDataSources(deDataSetChange, {});
}

void TDataSet::AddDataSource(TDataSource* Source) {
  dataSources_.push_back(Source);
  // The new source may bring a link that wants more rows than the window holds.
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), Source), dataSources_.end());
  UpdateBufferCount();
}

TDataSource* TDataSet::GetDataSource() { return nullptr; }

// --- Fields --------------------------------------------------------------------------

std::vector<TField*> TDataSet::GetFieldList(const std::string& FieldNames) const {
  std::vector<TField*> list;
  for (const std::string& name : SplitFieldNames(FieldNames)) list.push_back(FieldByName(name));
  return list;
}

Variant TDataSet::FieldValues(const std::string& FieldNames) const {
  const std::vector<TField*> list = GetFieldList(FieldNames);
  // One name gives the bare value, several give an array in the order of the names;
  // CalcLookupValue shapes its keys the same way.
  if (list.size() == 1) return list[0]->Value();
  std::vector<Variant> values;
  for (TField* f : list) values.push_back(f->Value());
  return Variant(std::move(values));
}

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_.Count(); ++i) {
    TField* field = fieldDefs_.Items(i)->CreateField(this);
    field->SetDataSet(this);
  }
}

void TDataSet::DestroyFields() {
  // The copy keeps the loop valid if a field leaves fields_ as it is deleted. Fields with another
  // owner are left alone.
  const std::vector<TField*> list = fields_.list_;
  for (TField* f : list) {
    if (f->Owner() == this) delete f;
  }
}

// Ties each field to its definition or to a place in the calculated area. All bindings are reset
// first, so passing false simply unbinds. An error can leave some fields bound; a failed open
// undoes that by calling this again with false.
void TDataSet::BindFields(bool Binding) {
  calcFieldsSize_ = 0;
  for (TField* f : fields_) {
    f->fieldNo_ = 0;
    f->offset_ = 0;
  }
  if (!Binding) return;
  for (TField* f : fields_) {
    const TFieldKind kind = f->FieldKind();
    if (kind == fkData || kind == fkInternalCalc) {
      // Matched by name, so the fields may stand in another order than the definitions.
      const int i = fieldDefs_.IndexOf(f->FieldName());
      if (i < 0) DatabaseErrorFmt(dbconsts::SFieldNotFound, {f->FieldName()});
      const TFieldDef* def = fieldDefs_.Items(i);
      if (def->DataType != f->DataType()) {
        DatabaseErrorFmt(dbconsts::SFieldTypeMismatch,
                         {f->DisplayName(), FieldTypeName(f->DataType()), FieldTypeName(def->DataType)});
      }
      if (!f->IsBlob() && def->Size != f->Size()) {
        DatabaseErrorFmt(dbconsts::SFieldSizeMismatch, {f->DisplayName(), f->Size(), def->Size});
      }
      f->fieldNo_ = def->FieldNo;
      continue;
    }
    if (kind == fkLookup) {
      if (f->LookupDataSet() == nullptr || f->KeyFields().empty() || f->LookupKeyFields().empty() ||
          f->LookupResultField().empty()) {
        DatabaseErrorFmt(dbconsts::SLookupInfoError, {f->DisplayName()});
      }
      GetFieldList(f->KeyFields());  // each key field must exist
    }
    // Fields without a definition get -1 and a slot of one byte plus their data size. Two such
    // fields with DataSize 2 and 4 lie at offsets 0 and 3, and calcFieldsSize_ ends at 8.
    f->fieldNo_ = -1;
    f->offset_ = calcFieldsSize_;
    calcFieldsSize_ += 1 + f->DataSize();
  }
}

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  if (calcFieldsSize_ <= 0 || Buffer == nullptr) return;
  // Restores the state and modified_ when it goes out of scope, also when OnCalcFields throws.
  TTempState calc(*this, dsCalcFields);
  CalculateFields(Buffer);
}

void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  calcBuffer_ = Buffer;
  ClearCalcFields(Buffer);
  // Lookups come before OnCalcFields, so the handler can use their results. They run in field
  // order: a lookup whose key is another lookup field needs that one earlier in the list.
  for (TField* f : fields_) {
    if (f->FieldKind() == fkLookup) CalcLookupValue(f);
  }
  if (OnCalcFields) OnCalcFields(this);
}

void TDataSet::CalcLookupValue(TField* Field) {
  TDataSet* source = Field->LookupDataSet();
  // This return and the one for a null key leave the field as ClearCalcFields left it.
  if (source == nullptr || !source->Active()) return;
  const std::vector<TField*> keys = GetFieldList(Field->KeyFields());
  std::vector<Variant> values;
  for (TField* key : keys) {
    values.push_back(key->Value());
    if (values.back().IsNull()) return;  // no key, no value
  }
  const Variant keyValues = values.size() == 1 ? values[0] : Variant(std::move(values));
  Field->SetValue(source->Lookup(Field->LookupKeyFields(), keyValues, Field->LookupResultField()));
}

void TDataSet::FreeFieldBuffers() {
  for (TField* f : fields_) f->FreeBuffers();
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(dbconsts::SDataSetReadOnly);
}

void TDataSet::DoBeforeScroll() {
  if (BeforeScroll) BeforeScroll(this);
}

void TDataSet::DoAfterScroll() {
  if (AfterScroll) AfterScroll(this);
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  // An empty window has no active record; callers must expect null, as GetCalcFields does.
  if (!window_.Allocated() || window_.Count() == 0) return nullptr;
  return window_.Buffer(window_.Active());
}

TRecordBuffer TDataSet::TempBuffer() const { return window_.Allocated() ? window_.Spare() : nullptr; }

// --- Filters and searches --------------------------------------------------------------

void TDataSet::SetFilterText(const std::string& Value) { filterText_ = Value; }
// The filter setters only store their value; no rows are read again here.
void TDataSet::SetFiltered(bool Value) { filtered_ = Value; }
void TDataSet::SetFilterOptions(TFilterOptions Value) { filterOptions_ = Value; }
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) { onFilterRecord_ = Value; }

// The first argument restarts the search from an end, the second gives the direction, so FindLast
// restarts and goes backward. The answer is also kept in found_.
bool TDataSet::FindFirst() { return found_ = FindRecord(true, true); }
bool TDataSet::FindNext() { return found_ = FindRecord(false, true); }
bool TDataSet::FindPrior() { return found_ = FindRecord(false, false); }
bool TDataSet::FindLast() { return found_ = FindRecord(true, false); }

bool TDataSet::Locate(const std::string&, const Variant&, TLocateOptions) { return false; }

// A null result, which CalcLookupValue then stores in the lookup field.
Variant TDataSet::Lookup(const std::string&, const Variant&, const std::string&) { return Variant::Null(); }

// --- Default behaviour of the protocol ---------------------------------------------------

bool TDataSet::GetFieldData(TField*, void*) { return false; }
void TDataSet::SetFieldData(TField*, const void*) { DatabaseError(dbconsts::SNotEditing); }
std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) { return nullptr; }
void TDataSet::CloseBlob(TField*) {}
bool TDataSet::BCDToCurr(const void*, Currency&) { return false; }
bool TDataSet::CurrToBCD(Currency, void*, int, int) { return false; }
bool TDataSet::GetCurrentRecord(TRecordBuffer) { return false; }

int TDataSet::Translate(const char* Src, char* Dest, bool) {
  const size_t n = std::strlen(Src);
  // The terminator is copied too: "abc" moves 4 bytes and answers 3. Dest needs room for it, and
  // memmove allows the two to overlap.
  if (Src != Dest) std::memmove(Dest, Src, n + 1);
  return static_cast<int>(n);
}

bool TDataSet::IsSequenced() { return true; }

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Built before OpenCursor, so the cursor is closed even if opening throws. Errors from closing
  // are swallowed, since an exception leaving a destructor would end the program.
  struct Closer {
    TDataSet& d;
    ~Closer() {
      try {
        d.CloseCursor();
      } catch (...) {
      }
    }
  } closer{*this};
  OpenCursor(true);
}

void TDataSet::UpdateIndexDefs() {}

TRecordBuffer TDataSet::AllocRecordBuffer() {
  // At least one byte, even for the base record size of 0. The contents are not initialised;
  // InitRecord prepares a new record.
  return new uint8_t[static_cast<size_t>(std::max(GetRecordSize(), 1))];
}

void TDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

void TDataSet::GetBookmarkData(TRecordBuffer, void*) {}
void TDataSet::SetBookmarkData(TRecordBuffer, const void*) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
// Without an override every fetch fails.
TGetResult TDataSet::GetRecord(TRecordBuffer, TGetMode, bool) { return grError; }
int TDataSet::GetRecordSize() { return 0; }
void TDataSet::InternalAddRecord(TRecordBuffer, bool) {}
void TDataSet::InternalCancel() {}
void TDataSet::InternalClose() {}
void TDataSet::InternalDelete() {}
void TDataSet::InternalEdit() {}
void TDataSet::InternalFirst() {}
void TDataSet::InternalLast() {}
void TDataSet::InternalGotoBookmark(const void*) {}
void TDataSet::InternalHandleException() { Application().HandleException(this); }
void TDataSet::InternalInitFieldDefs() {}
void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::InternalOpen() {}
void TDataSet::InternalPost() {}
void TDataSet::InternalRefresh() {}
void TDataSet::InternalSetToRecord(TRecordBuffer) {}
bool TDataSet::IsCursorOpen() { return false; }

void TDataSet::OpenCursor(bool InfoQuery) {
  // An information query only reads the field definitions; it leaves defaultFields_ and
  // internalOpenBegan_ untouched.
  if (InfoQuery) {
    InternalInitFieldDefs();
    return;
  }
  // Decided before InternalOpen, which may create fields itself. If there were none, those present
  // at closing are default fields and are destroyed again.
  defaultFields_ = fields_.Count() == 0;
  internalOpenBegan_ = true;
  InternalOpen();
}

void TDataSet::CloseCursor() {}
void TDataSet::ClearCalcFields(TRecordBuffer) {}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  // Set last, so nothing the descendant writes while initialising the record can replace the flag.
  SetBookmarkFlag(Buffer, bfInserted);
}

bool TDataSet::GetCanModify() { return true; }
// -1 stands for a count that is not known, as it does for the record number below.
int TDataSet::GetRecordCount() { return -1; }
int TDataSet::GetRecNo() { return -1; }
void TDataSet::SetRecNo(int) {}
bool TDataSet::FindRecord(bool, bool) { return false; }
bool TDataSet::GetIsIndexField(TField*) { return false; }

void TDataSet::DoOnNewRecord() {
  if (OnNewRecord) OnNewRecord(this);
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }
int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&) { return 0; }
