// TVarnelDataSet: the current index, key buffers and the cursor's range.
#include <algorithm>
#include <cstring>

#include "classlib/database_error.h"
#include "classlib/dataset/field.h"
#include "classlib/db_consts.h"
#include "components/dataset/varnel_dataset.h"
#include "engine/scope_guards.h"

namespace {

// GetIndexInfo takes this slot to mean that no index is in use, so there are no key fields.
constexpr uint8_t kPhysicalOrderSlot = 255;

// Letter case matters to MapsToIndex for these types alone.
bool IsTextType(TFieldType t) { return t == ftString || t == ftFixedChar || t == ftWideString; }

}  // namespace

// Refreshes the cached description of the current index. GetIsIndexField, GetIndexField,
// MapsToIndex and SetCursorRange rely on it, so it must run after each change of index.
void TVarnelDataSet::GetIndexInfo() {
  const uint8_t slot = handle_->GetCurrentIndex();
  keySize_ = handle_->GetKeyLength();
  keyFields_.fill(0);
  if (slot == kPhysicalOrderSlot) {
    caseInsIndex_ = false;
    keyFieldCount_ = 0;
    return;
  }
  const IndexDescriptor desc = handle_->GetIndexDescriptor(slot);
  caseInsIndex_ = desc.caseInsensitive != 0;
  keyFieldCount_ = std::min<int>(desc.fieldCount, kMaxIndexKeyFields);
  keyFields_ = desc.fieldNumbers;
}

// Drops the range, selects the index, then rebuilds the record buffers and the cached index data.
// If the selection fails, the old index and range are put back and the error is passed on.
void TVarnelDataSet::SwitchToIndex(const std::string& IndexName) {
  const uint8_t previous = handle_->GetCurrentIndex();
  // Copies, not references: ResetCursorRange below clears both buffers, and the way back after a
  // failure needs their contents.
  const TKeyBuffer rangeStart = KeyBuffers(kiCurRangeStart);
  const TKeyBuffer rangeEnd = KeyBuffers(kiCurRangeEnd);
  // Without its range the cursor may have left the active row.
  if (ResetCursorRange()) CursorPosChanged();
  UpdateCursorPos();
  try {
    handle_->SelectIndexByName(IndexName);
  } catch (...) {
    // The engine fell back to the primary index: the old index and its range
    // come back, so the layout and the bookmarks stay right.
    try {
      handle_->SelectIndex(previous);
      if (rangeStart.Modified || rangeEnd.Modified) {
        // SetCursorRange applies the wanted pair, so the saved range goes there. The current pair
        // was cleared by the reset, so the two differ and the range is really set again.
        KeyBuffers(kiRangeStart) = rangeStart;
        KeyBuffers(kiRangeEnd) = rangeEnd;
        SetCursorRange();
      }
    } catch (...) {  // the failed switch is the error reported
    }
    CursorPosChanged();
    throw;
  }
  // Until GetIndexInfo fills these again at the end, nothing should match against the fields of
  // the old index.
  keySize_ = 0;
  caseInsIndex_ = false;
  keyFieldCount_ = 0;
  // If the rebuild raises, the buffers fit neither index, so the dataset is closed; Dismiss calls
  // that off once the list stands.
  QuietClose close([this] { Close(); });  // the rebuild's error is the one reported
  EmptyBufferList();
  SetBufferOffsets(true);
  RebuildBufferList();
  close.Dismiss();
  GetIndexInfo();
}

bool TVarnelDataSet::GetIsIndexField(TField* Field) {
  if (Field->FieldNo() <= 0) return false;
  for (int i = 0; i < keyFieldCount_; ++i) {
    if (keyFields_[static_cast<size_t>(i)] == Field->FieldNo()) return true;
  }
  return false;
}

// Index counts positions in the key, from 0. A key column may lack a field object; its name is
// then looked up in the field definitions for the error message.
TField* TVarnelDataSet::GetIndexField(int Index) {
  if (Index < 0 || Index >= keyFieldCount_) DatabaseError(dbconsts::SFieldIndexError);
  const int number = keyFields_[static_cast<size_t>(Index)];
  if (TField* field = Fields().FieldByNumber(number)) return field;
  std::string name;
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    if (FieldDefs().Items(i)->FieldNo == number) name = FieldDefs().Items(i)->Name;
  }
  DatabaseErrorFmt(dbconsts::SIndexFieldMissing, {name});
}

void TVarnelDataSet::SetIndexField(int Index, const Variant& Value) { GetIndexField(Index)->SetValue(Value); }

// True when the fields are the leading key fields in the same order. For a key on fields 3 and 5,
// the lists 3 and 3, 5 match, but 5 or 5, 3 do not. LocateRecord then searches on the main cursor
// instead of a lookup cursor.
bool TVarnelDataSet::MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive) const {
  if (CaseInsensitive && !caseInsIndex_) return false;
  if (static_cast<int>(Fields.size()) > keyFieldCount_) return false;
  bool hasText = false;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (Fields[i]->FieldNo() != keyFields_[i]) return false;
    hasText = hasText || IsTextType(Fields[i]->DataType());
  }
  // A case-insensitive index would find other letter cases too.
  return !(hasText && caseInsIndex_ && !CaseInsensitive);
}

// --- Key buffers -------------------------------------------------------------------------

TKeyBuffer& TVarnelDataSet::InitKeyBuffer(TKeyBuffer& Buffer) {
  Buffer.Modified = false;
  Buffer.FieldCount = 0;
  Buffer.Record.assign(static_cast<size_t>(layout_.RecordSize), 0);
  handle_->InitRecord(Buffer.Record.data());
  return Buffer;
}

void TVarnelDataSet::AllocKeyBuffers() {
  try {
    keyBuffers_.assign(kKeyBufferCount, TKeyBuffer{});
    for (TKeyBuffer& b : keyBuffers_) InitKeyBuffer(b);
  } catch (...) {
    // Leaves the list empty instead of half prepared; ResetCursorRange takes an empty list to mean
    // there is nothing to reset.
    FreeKeyBuffers();
    throw;
  }
}

void TVarnelDataSet::FreeKeyBuffers() {
  keyBuffers_.clear();
  // It may point into the list just cleared.
  keyBuffer_ = nullptr;
}

// Sets the wanted range to the rows matching the master's values; SetCursorRange has to be called
// to apply it. With one master field holding 7, both bounds get 7 and FieldCount 1.
void TVarnelDataSet::SetLinkRanges(const std::vector<TField*>& MasterFields) {
  TKeyBuffer& start = KeyBuffers(kiRangeStart);
  const TKeyBuffer saved = start;
  try {
    // In dsSetKey the assignments below land in keyBuffer_ and not in the active record.
    TTempState setKey(*this, dsSetKey);
    keyBuffer_ = &InitKeyBuffer(start);
    keyBuffer_->Modified = true;
    for (size_t i = 0; i < MasterFields.size(); ++i) {
      // Raises when there are more master fields than key fields; the handler then puts the former
      // start bound back.
      GetIndexField(static_cast<int>(i))->Assign(MasterFields[i]);
    }
    keyBuffer_->FieldCount = static_cast<int>(MasterFields.size());
  } catch (...) {
    start = saved;
    keyBuffer_ = nullptr;
    throw;
  }
  keyBuffer_ = nullptr;
  KeyBuffers(kiRangeEnd) = start;
}

// False means the bound is open, and the caller passes a null key. The room at key must hold
// keySize_ bytes.
bool TVarnelDataSet::BuildRangeKey(TKeyBuffer& Buffer, uint8_t* key) {
  if (!Buffer.Modified) return false;
  handle_->BuildKey(handle_->GetCurrentIndex(), Buffer.Record.data(), key, Buffer.Record.data());
  return true;
}

// Returns false without touching the engine when the wanted range is already in force.
bool TVarnelDataSet::SetCursorRange() {
  TKeyBuffer& start = KeyBuffers(kiRangeStart);
  TKeyBuffer& end = KeyBuffers(kiRangeEnd);
  if (start == KeyBuffers(kiCurRangeStart) && end == KeyBuffers(kiCurRangeEnd)) return false;
  // One block holds both keys: with keySize_ 12 it is 24 bytes long and the end key starts at byte
  // 12.
  std::vector<uint8_t> keys(2 * static_cast<size_t>(keySize_), 0);
  uint8_t* startKey = BuildRangeKey(start, keys.data()) ? keys.data() : nullptr;
  uint8_t* endKey = BuildRangeKey(end, keys.data() + keySize_) ? keys.data() + keySize_ : nullptr;
  handle_->SetRange(true, startKey, start.FieldCount, endKey, end.FieldCount);
  // Recorded after the engine call, so if that raises, the pairs still differ and the next call
  // tries again.
  KeyBuffers(kiCurRangeStart) = start;
  KeyBuffers(kiCurRangeEnd) = end;
  DestroyLookupCursor();
  return true;
}

// Clears the range in force but leaves the wanted one, so a later SetCursorRange can apply it
// again. True tells the caller that the cursor may have moved.
bool TVarnelDataSet::ResetCursorRange() {
  if (keyBuffers_.empty()) return false;
  TKeyBuffer& start = KeyBuffers(kiCurRangeStart);
  TKeyBuffer& end = KeyBuffers(kiCurRangeEnd);
  if (!start.Modified && !end.Modified) return false;
  handle_->CancelRange();
  InitKeyBuffer(start);
  InitKeyBuffer(end);
  DestroyLookupCursor();
  return true;
}

void TVarnelDataSet::PostKeyBuffer(bool Commit) {
  DataEvent(deCheckBrowseMode);
  if (keyBuffer_ != nullptr) {
    if (Commit) {
      // BuildRangeKey treats a buffer that is not Modified as an open bound, so this flag decides
      // whether the values count.
      keyBuffer_->Modified = Modified();
    } else {
      *keyBuffer_ = KeyBuffers(kiSave);
    }
  }
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}
