// TVarnelDataSet: field values in the record buffer of the present state, and
// the BLOB streams of its memo and picture fields.
#include <array>
#include <algorithm>
#include <cstring>

#include "classlib/database_error.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/db_consts.h"
#include "components/blob/varnel_blob_stream.h"
#include "components/dataset/varnel_dataset.h"

namespace {

// Native values of every field type fit: strings and bytes take at most 256.
constexpr size_t kValueScratch = 512;

// States in which the record is followed by a calculated part that can be read. A key buffer, for
// one, is just RecordSize bytes long and has no such part.
bool IsDataState(TDataSetState s) { return s == dsBrowse || s == dsEdit || s == dsInsert || s == dsCalcFields; }

}  // namespace

// GetFieldData and SetFieldData take their record from here, so a change of state redirects them:
// LocateRecord sets dsFilter and filterBuffer_ to make SetValue fill a scratch record. Null means
// there is no record to work on.
TRecordBuffer TVarnelDataSet::GetActiveRecBuf() {
  switch (State()) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue: return ActiveBuffer();
    case dsSetKey: return keyBuffer_ ? keyBuffer_->Record.data() : nullptr;
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return filterBuffer_;
    default: return nullptr;
  }
}

TRecordBuffer TVarnelDataSet::BlobRecordBuffer() { return GetActiveRecBuf(); }

// Returns false for a null field and when the state offers no record. A null Buffer asks just
// whether the field has a value.
bool TVarnelDataSet::GetFieldData(TField* Field, void* Buffer) {
  TRecordBuffer record = GetActiveRecBuf();
  if (record == nullptr) return false;
  if (Field->FieldNo() > 0) {
    const auto number = static_cast<uint16_t>(Field->FieldNo());
    bool isNull = true;
    // BLOB contents are read through CreateBlobStream; here the engine is asked for the null flag
    // alone.
    if (Buffer == nullptr || Field->IsBlob()) {
      handle_->GetFieldValue(true, number, record, nullptr, isNull);
      return !isNull;
    }
    std::array<uint8_t, kValueScratch> value{};
    // Fetched into scratch first, so Buffer stays untouched when the field is null.
    handle_->GetFieldValue(true, number, record, value.data(), isNull);
    if (!isNull) std::memcpy(Buffer, value.data(), static_cast<size_t>(Field->DataSize()));
    return !isNull;
  }
  if (!IsDataState(State())) return false;
  // A calculated field takes one flag byte, 0 for null, then its value. With RecordSize 100 and
  // Offset 8 the flag is byte 108 and the value starts at byte 109.
  const uint8_t* at = record + layout_.RecordSize + Field->Offset();
  if (at[0] == 0) return false;
  if (Buffer != nullptr) std::memcpy(Buffer, at + 1, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TVarnelDataSet::SetFieldData(TField* Field, const void* Buffer) {
  const TDataSetState s = State();
  if (s != dsEdit && s != dsInsert && s != dsSetKey && s != dsCalcFields && s != dsFilter && s != dsNewValue &&
      s != dsInternalCalc) {
    DatabaseError(dbconsts::SNotEditing);
  }
  // A key buffer has no calculated part, so negative field numbers are refused. In physical order
  // keyFieldCount_ is 0 and the index test does not apply.
  if (s == dsSetKey && (Field->FieldNo() < 0 || (keyFieldCount_ > 0 && !GetIsIndexField(Field)))) {
    DatabaseErrorFmt(dbconsts::SNotIndexField, {Field->DisplayName()});
  }
  TRecordBuffer record = GetActiveRecBuf();
  if (record == nullptr) DatabaseError(dbconsts::SNotEditing);
  if (Field->FieldNo() > 0) {
    // While calculated fields are worked out, the stored columns must stay as they are.
    if (s == dsCalcFields) DatabaseError(dbconsts::SNotEditing);
    // Search values and key values go into buffers that are not stored rows, so a read-only field
    // may be set in these two states.
    if (Field->ReadOnly() && s != dsSetKey && s != dsFilter) {
      DatabaseErrorFmt(dbconsts::SFieldReadOnly, {Field->DisplayName()});
    }
    // Comes before the write: if it raises, the record keeps its old value.
    Field->Validate(Buffer);
    if (Field->FieldKind() != fkInternalCalc) {
      const auto number = static_cast<uint16_t>(Field->FieldNo());
      if (Buffer == nullptr) {
        handle_->SetFieldValue(true, number, record, nullptr, false);
      } else {
        // The engine reads the field's whole storage size.
        std::array<uint8_t, kValueScratch> value{};
        std::memcpy(value.data(), Buffer, std::min(static_cast<size_t>(Field->DataSize()), value.size()));
        handle_->SetFieldValue(true, number, record, value.data(), false);
      }
    }
  } else {
    uint8_t* at = record + layout_.RecordSize + Field->Offset();
    at[0] = Buffer != nullptr ? 1 : 0;
    if (Buffer != nullptr) std::memcpy(at + 1, Buffer, static_cast<size_t>(Field->DataSize()));
  }
  // In these states the target can be a scratch record, such as the one LocateRecord fills, so no
  // change is announced.
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue) DataEvent(deFieldChange, {Field, 0});
}

std::unique_ptr<TStream> TVarnelDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  if (blob == nullptr) DatabaseErrorFmt(dbconsts::SFieldAccessError, {Field->DisplayName(), "Blob"});
  return std::make_unique<TVarnelBlobStream>(blob, Mode, *this);
}

void TVarnelDataSet::CloseBlob(TField* Field) {
  // A field without a positive number has no engine BLOB, and an empty dataset has no active row
  // to close one in.
  if (handle_ == nullptr || Field->FieldNo() <= 0 || IsEmpty()) return;
  // 10030 (no open BLOB) needs nothing done.
  (void)handle_->CloseBlob(true, static_cast<uint16_t>(Field->FieldNo()), ActiveBuffer());
}
