/*
 * Opens one table file as a dataset, with an index, a range that follows a master record, and a
 * second cursor for lookups. Opening runs from CreateHandle, which resolves the index name,
 * through GetHandle to OpenTableCursor; PrepareCursor then applies the master's range. Field and
 * index definitions come from the open cursor, or from a temporary one when the table is closed.
 * The index definitions are cached, and a property change or a new open marks them out of date.
 * Code that builds the file path needs the database held by a flag.
 */
#include "components/table/varnel_table.h"

#include "classlib/database_error.h"
#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field.h"
#include "classlib/db_consts.h"
#include "components/messages/component_messages.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "engine/scope_guards.h"
#include "engine/text_utils.h"

namespace {

// Clears a cursor's password request when the open is over.
class PasswordEventScope {
 public:
  PasswordEventScope(TDataFile& cursor, TPasswordRequestEvent event) : cursor_(cursor) {
    cursor_.SetPasswordEvent(std::move(event));
  }
  // The request captures the session, so the cursor does not keep it past the open.
  ~PasswordEventScope() { cursor_.SetPasswordEvent(nullptr); }
  PasswordEventScope(const PasswordEventScope&) = delete;
  PasswordEventScope& operator=(const PasswordEventScope&) = delete;

 private:
  TDataFile& cursor_;
};

bool IsTextType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

}  // namespace

TVarnelTable::TVarnelTable(TComponent* AOwner) : TVarnelDBDataSet(AOwner) {
  masterLink_.OnMasterChange = [this] { MasterChanged(); };
  masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TVarnelTable::~TVarnelTable() {
  Destroying();
  // Done here as well as in the base destructor, because by then calls such as DestroyHandle no
  // longer reach this class's overrides.
  Quietly([this] { Disconnect(); });
  masterLink_.SetDataSource(nullptr);
}

// --- Properties ------------------------------------------------------------------------

void TVarnelTable::SetTableName(const std::string& Value) {
  CheckInactive();
  tableName_ = Value;
  DataEvent(dePropertyChange);
}

void TVarnelTable::SetExclusive(bool Value) {
  CheckInactive();
  exclusive_ = Value;
}

void TVarnelTable::SetReadOnly(bool Value) {
  CheckInactive();
  readOnly_ = Value;
}

void TVarnelTable::SetInMemory(bool Value) {
  CheckInactive();
  inMemory_ = Value;
}

void TVarnelTable::SetLockRetryCount(uint8_t Value) {
  if (Value == lockRetryCount_) return;
  lockRetryCount_ = Value;
  if (Handle() != nullptr) Handle()->LockRetryCount = Value;
}

void TVarnelTable::SetLockWaitTime(uint16_t Value) {
  if (Value == lockWaitTime_) return;
  lockWaitTime_ = Value;
  if (Handle() != nullptr) Handle()->LockWaitTime = Value;
}

void TVarnelTable::SetMasterSource(TDataSource* Value) {
  // Tested before the link changes, so a refused source leaves the old one in place. nullptr
  // passes the test and detaches the table.
  if (IsLinkedTo(Value)) DatabaseError(dbconsts::SCircularDataLink);
  masterLink_.SetDataSource(Value);
}

void TVarnelTable::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  // A new table, database or session name can mean another file, so the cached index definitions
  // no longer count.
  if (Event == dePropertyChange) indexDefs_.SetUpdated(false);
  TVarnelDBDataSet::DataEvent(Event, Info);
}

// --- Opening -----------------------------------------------------------------------------

void TVarnelTable::CheckTableName() const {
  if (tableName_.empty()) DatabaseError(dbbase::SNoTableName);
}

// Directory and name whole: a cut path would name another file.
std::string TVarnelTable::TableFilePath() const { return AddBackslash(Database()->Directory()) + tableName_; }

TPasswordRequestEvent TVarnelTable::SessionPassword() const {
  TVarnelSession* session = Database()->Session();
  return session != nullptr ? session->PasswordRequest() : TPasswordRequestEvent();
}

// Returns a separate cursor owned by the caller. The settings go in before OpenTable, which acts
// on them, and Database() must already be held because the path starts with its directory.
std::unique_ptr<TDataFile> TVarnelTable::OpenTableCursor(bool Exclusive) {
  auto cursor = std::make_unique<TDataFile>(this);
  cursor->SetFileName(TableFilePath());
  cursor->SetExclusive(Exclusive);
  cursor->SetReadOnly(readOnly_);
  cursor->SetInMemory(inMemory_);
  cursor->LockRetryCount = lockRetryCount_;
  cursor->LockWaitTime = lockWaitTime_;
  // Declared after the cursor so that it is destroyed first when OpenTable throws. On return only
  // the ownership moves; the object it refers to stays where it is.
  PasswordEventScope password(*cursor, SessionPassword());
  cursor->OpenTable();
  return cursor;
}

std::unique_ptr<TDataFile> TVarnelTable::GetHandle(const std::string& IndexName) {
  std::unique_ptr<TDataFile> cursor = OpenTableCursor(exclusive_);
  // Overwrites the setting with what the open found: a table that is read-only on disk turns it
  // on.
  readOnly_ = cursor->ReadOnly() || cursor->ReadOnlyOnDisk();
  cursor->SelectIndexByName(IndexName);
  return cursor;
}

TDataFile* TVarnelTable::CreateHandle() {
  CheckTableName();
  indexDefs_.SetUpdated(false);
  // The index name is resolved before the table's own cursor opens. That step may open a temporary
  // shared cursor, which is gone again by the time an exclusive open starts.
  return GetHandle(GetIndexParams(indexName_, fieldsIndex_)).release();
}

void TVarnelTable::DestroyHandle() {
  // The lookup cursor is a clone of the main one, so it goes first.
  DestroyLookupCursor();
  TVarnelDBDataSet::DestroyHandle();
}

void TVarnelTable::PrepareCursor() {
  // Called for its effect, not its result: with an index name set, it brings the index definitions
  // up to date.
  GetIndexParams(indexName_, fieldsIndex_);
  CheckMasterRange();
}

// --- Field and index definitions ------------------------------------------------------------

void TVarnelTable::InitFieldDefs() {
  // Holds the database even when the table is closed; without it Database() would be nullptr when
  // the path is built.
  TDBFlagScope flag(*this, dbfFieldList);
  CheckTableName();
  FieldDefs().Clear();
  if (Handle() != nullptr) {
    ReadFieldDefs(*Handle());
  } else {
    ReadFieldDefs(*OpenTableCursor(false));
  }
}

// Translates field numbers into names through FieldDefs, which must be filled first. With Id as
// field 1 and Name as field 3, the key numbers 3, 1 become "Name;Id". Index 0 is the primary one
// and is stored under an empty name.
void TVarnelTable::DecodeIndexDesc(const IndexDescriptor& Desc, int IndexNo) {
  std::string fields;
  for (int i = 0; i < Desc.fieldCount && i < kMaxIndexKeyFields; ++i) {
    const int number = Desc.fieldNumbers[static_cast<size_t>(i)];
    std::string name;
    for (int d = 0; d < FieldDefs().Count(); ++d) {
      if (FieldDefs().Items(d)->FieldNo == number) name = FieldDefs().Items(d)->Name;
    }
    if (i > 0) fields += ';';
    fields += name;
  }
  TIndexOptions options;
  if (IndexNo == 0) options.Include(ixPrimary);
  if (Desc.descending != 0) options.Include(ixDescending);
  if (Desc.caseInsensitive != 0) options.Include(ixCaseInsensitive);
  if (Desc.unique != 0) options.Include(ixUnique);
  indexDefs_.Add(IndexNo == 0 ? std::string() : Desc.name, fields, options);
}

void TVarnelTable::UpdateIndexDefs() {
  if (indexDefs_.Updated()) return;
  TDBFlagScope flag(*this, dbfIndexList);
  // Declared outside the branch so that the temporary cursor lives as long as the plain pointer to
  // it is used.
  std::unique_ptr<TDataFile> temporary;
  TDataFile* cursor = Handle();
  if (cursor == nullptr) {
    CheckTableName();
    temporary = OpenTableCursor(false);
    cursor = temporary.get();
    ReadFieldDefs(*cursor);  // the key fields' names
  }
  indexDefs_.Clear();
  const int count = cursor->GetIndexCount();
  // The upper bound is included because 0 is the primary index: a count of 2 reads 0, 1 and 2.
  for (int i = 0; i <= count; ++i) DecodeIndexDesc(cursor->GetIndexDescriptor(static_cast<uint8_t>(i)), i);
  // Set last, so a read that throws halfway is repeated by the next call.
  indexDefs_.SetUpdated(true);
}

// --- Indexes ------------------------------------------------------------------------------

std::string TVarnelTable::GetIndexParams(const std::string& Name, bool FieldsIndex) {
  // An empty name stands for the primary index and needs no definitions. A plain name is returned
  // as it is; a field list such as "Name;Id" is turned into the name of an index on those fields.
  if (Name.empty()) return std::string();
  UpdateIndexDefs();
  if (!FieldsIndex) return Name;
  return indexDefs_.FindIndexForFields(Name)->Name;
}

void TVarnelTable::SetIndex(const std::string& Value, bool FieldsIndex) {
  if (Active()) CheckBrowseMode();
  if (Value == indexName_ && FieldsIndex == fieldsIndex_) return;
  if (Active()) {
    // The switch comes before the new name is stored, so if it throws, the properties still name
    // the old index. The master's range is then built again, as its values belong to the fields of
    // the current index.
    SwitchToIndex(GetIndexParams(Value, FieldsIndex));
    CheckMasterRange();
  }
  indexName_ = Value;
  fieldsIndex_ = FieldsIndex;
  if (Active()) Resync({});
}

// --- Master and detail -----------------------------------------------------------------------

void TVarnelTable::MasterChanged() {
  CheckBrowseMode();
  // The range values are taken from the master's current record before ApplyRange puts them on the
  // cursor.
  SetLinkRanges(masterLink_.Fields());
  ApplyRange();
}

void TVarnelTable::MasterDisabled() { CancelRange(); }

void TVarnelTable::ApplyRange() {
  CheckBrowseMode();
  if (SetCursorRange()) First();
}

void TVarnelTable::CancelRange() {
  CheckBrowseMode();
  // Puts the engine cursor on the dataset's current record, so that Resync reads around that
  // record once the range is gone.
  UpdateCursorPos();
  if (ResetCursorRange()) Resync({});
}

// Sets the range without moving to the first record: it runs during an open or an index switch,
// where the caller positions the dataset afterwards.
void TVarnelTable::CheckMasterRange() {
  if (masterLink_.Active() && !masterLink_.Fields().empty()) {
    SetLinkRanges(masterLink_.Fields());
    SetCursorRange();
  }
}

void TVarnelTable::DoOnNewRecord() {
  if (masterLink_.Active() && !masterLink_.Fields().empty()) {
    const std::vector<TField*>& master = masterLink_.Fields();
    // Pairs by position: the first master field fills the first field of the current index, and so
    // on. This keeps a new detail record inside the master's range.
    for (size_t i = 0; i < master.size(); ++i) GetIndexField(static_cast<int>(i))->Assign(master[i]);
  }
  TVarnelDBDataSet::DoOnNewRecord();
}

// --- Lookup cursor ---------------------------------------------------------------------------

const TIndexDef* TVarnelTable::FindLookupIndex(const std::string& KeyFields, bool CaseInsensitive) {
  UpdateIndexDefs();
  bool hasText = false;
  for (TField* f : GetFieldList(KeyFields)) hasText = hasText || IsTextType(f->DataType());
  if (CaseInsensitive || !hasText) return indexDefs_.GetIndexForFields(KeyFields, CaseInsensitive);
  // A case-sensitive search on text: a case-insensitive index would match
  // other letter cases, so only the case-sensitive indexes count.
  TIndexDefs caseSensitive(this);
  for (int i = 0; i < indexDefs_.Count(); ++i) {
    const TIndexDef* def = indexDefs_.Items(i);
    if (!def->Options.Contains(ixCaseInsensitive)) caseSensitive.Add(def->Name, def->Fields, def->Options);
  }
  const TIndexDef* found = caseSensitive.GetIndexForFields(KeyFields, false);
  if (found == nullptr) return nullptr;
  for (int i = 0; i < indexDefs_.Count(); ++i) {
    // Returns the entry of the member list with the same name, because the found one belongs to
    // the local list and dies with it.
    if (indexDefs_.Items(i)->Name == found->Name) return indexDefs_.Items(i);
  }
  return nullptr;
}

TDataFile* TVarnelTable::GetLookupCursor(const std::string& KeyFields, bool CaseInsensitive) {
  // Repeating a search with the same fields and case setting reuses the earlier answer, including
  // a nullptr one.
  if (lookupRemembered_ && KeyFields == lookupKeyFields_ && CaseInsensitive == lookupCaseIns_) {
    return lookupCursor_.get();
  }
  DestroyLookupCursor();
  const TIndexDef* index = FindLookupIndex(KeyFields, CaseInsensitive);
  // A clone shares the table, which an exclusive cursor does not allow.
  if (index != nullptr && Handle() != nullptr && !Handle()->IsRangeSet() && !Handle()->Exclusive()) {
    std::unique_ptr<TDataFile> clone = Handle()->CloneCursor();
    // The index is chosen on the local clone, so a failure here frees it and leaves nothing
    // remembered.
    clone->SelectIndexByName(index->Name);
    lookupCursor_ = std::move(clone);
  }
  lookupRemembered_ = true;
  lookupKeyFields_ = KeyFields;
  lookupCaseIns_ = CaseInsensitive;
  return lookupCursor_.get();
}

void TVarnelTable::DestroyLookupCursor() {
  lookupCursor_.reset();
  // The case setting can stay as it is, since it is not looked at while this is false.
  lookupRemembered_ = false;
  lookupKeyFields_.clear();
}
