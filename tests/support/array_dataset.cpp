/*
 * Keeps a table in memory behind the TDataSet interface and logs the calls it receives, failing
 * those that FailOn names. A row is a fixed-size image, one null flag plus native value per
 * column, with BLOB values in a map beside it. GetRecord copies the image into a record buffer,
 * GetFieldData and SetFieldData work on that buffer, and InternalPost copies it back to the row.
 * BLOB edits wait in pendingBlobs_ until the post. Buffers may be allocated only after
 * InternalOpen has fixed infoOffset_ and recBufSize_. Row ids ascend with position, and bookmarks
 * rely on that.
 */
#include "support/array_dataset.h"

#include <cstring>
#include <stdexcept>

#include "classlib/database_error.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/native_codec.h"
#include "classlib/db_consts.h"
#include "classlib/memory_stream.h"

// A BLOB stream over a copy of the value; a stream that wrote hands the value
// to the dataset's present edit when it goes (as the engine's open BLOB does).
class TArrayBlobStream : public TMemoryStream {
 public:
  TArrayBlobStream(TArrayDataSet& dataSet, TBlobField* field, TBlobStreamMode mode, const std::string& value)
      : dataSet_(dataSet), field_(field) {
    // Seeds the stream with the present value and rewinds, since the write leaves the position at
    // the end. In bmWrite mode the old value is not loaded.
    if (mode != TBlobStreamMode::bmWrite && !value.empty()) {
      TMemoryStream::Write(value.data(), static_cast<int32_t>(value.size()));
      SetPosition(0);
    }
    // Set after the seeding, so a read-write stream that is only read leaves the field unmodified.
    wrote_ = mode == TBlobStreamMode::bmWrite;  // a write stream empties the value
  }
  // The value reaches pendingBlobs_ only here, so a writing stream must be destroyed before the
  // post and while the dataset and field still exist. The value is stored before the event, so a
  // listener reading the field gets the new one. An exception leaving a destructor would end the
  // program, so it is logged instead.
  ~TArrayBlobStream() override {
    if (!wrote_) return;
    try {
      dataSet_.pendingBlobs_[field_->FieldNo()] = std::string(Bytes().begin(), Bytes().end());
      field_->SetModified(true);
      dataSet_.DataEvent(deFieldChange, {field_, 0});
    } catch (...) {
      dataSet_.Log.push_back("BlobStreamError");
    }
  }
  int32_t Write(const void* Buffer, int32_t Count) override {
    wrote_ = true;
    return TMemoryStream::Write(Buffer, Count);
  }

 private:
  TArrayDataSet& dataSet_;
  TBlobField* field_;
  bool wrote_ = false;
};

// Lays out the image: each column takes 1 + NativeSize bytes, so an ftInteger followed by an
// ftString of size 10 takes 5 and then 12 bytes. A BLOB column still takes its flag byte.
TArrayDataSet::TArrayDataSet(TComponent* AOwner, std::vector<ArrayColumn> Columns)
    : TDataSet(AOwner), columns_(std::move(Columns)) {
  for (const ArrayColumn& c : columns_) {
    offsets_.push_back(imageSize_);
    imageSize_ += 1 + NativeSize(c);
  }
}

TArrayDataSet::~TArrayDataSet() {
  // Closing has to happen here: once this destructor ends, virtual calls no longer reach this
  // class's InternalClose and CloseCursor.
  Destroying();
  Close();
}

int TArrayDataSet::NativeSize(const ArrayColumn& c) const {
  switch (c.Type) {
    // One extra byte for the terminating zero.
    case ftString: return c.Size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime: return 8;
    case ftBytes:
    case ftVarBytes: return c.Size;
    default: return 0;  // BLOBs and types without storage
  }
}

// Returns a zero-based index from an exact, case-sensitive match. Field numbers and BLOB map keys
// are this index plus one.
int TArrayDataSet::ColumnIndex(const std::string& name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].Name == name) return static_cast<int>(i);
  }
  throw std::logic_error("no column " + name);
}

// Logs before failing, so Log also shows the call that raised the error.
void TArrayDataSet::Call(const std::string& name) {
  Log.push_back(name);
  if (FailOn.count(name) != 0) DatabaseError(name + " failed");
}

// --- Seeding and reading rows ------------------------------------------------------

void TArrayDataSet::AddRow(const std::vector<Variant>& Values) {
  Row row;
  row.id = nextId_++;
  // A zeroed image means that each column starts as null with an empty value.
  row.image.assign(static_cast<size_t>(imageSize_), 0);
  for (size_t i = 0; i < columns_.size() && i < Values.size(); ++i) {
    const Variant& v = Values[i];
    // A clear value leaves the flag at 0, so the column stays null, as do columns beyond the end
    // of Values.
    if (v.IsClear()) continue;
    const ArrayColumn& c = columns_[i];
    uint8_t* at = row.image.data() + offsets_[i];
    if (IsBlobType(c.Type)) {
      row.blobs[static_cast<int>(i) + 1] = v.AsString();
      continue;
    }
    at[0] = 1;
    if (c.Type == ftString) {
      // Cuts the text to the column size; the zeroed image supplies the terminator. With size 4,
      // "abcdef" is stored as "abcd" and a zero byte.
      const std::string s = v.AsString().substr(0, static_cast<size_t>(c.Size));
      std::memcpy(at + 1, s.data(), s.size());
    } else if (NativeSize(c) == 2) {
      native::PutU16(at + 1, static_cast<uint16_t>(v.AsInteger()));
    } else if (NativeSize(c) == 4) {
      native::PutI32(at + 1, v.AsInteger());
    } else {
      // Eight-byte columns such as ftFloat end up here; pass a clear value for them and fill them
      // through SetRowBytes.
      throw std::logic_error("AddRow cannot encode column " + c.Name);
    }
  }
  rows_.push_back(std::move(row));
}

// The result starts with the null flag and the value follows, so an ftInteger column gives 5
// bytes.
std::vector<uint8_t> TArrayDataSet::RowBytes(int RowIndex, const std::string& Name) const {
  const int i = ColumnIndex(Name);
  const uint8_t* at = rows_.at(static_cast<size_t>(RowIndex)).image.data() + offsets_[static_cast<size_t>(i)];
  return std::vector<uint8_t>(at, at + 1 + NativeSize(columns_[static_cast<size_t>(i)]));
}

void TArrayDataSet::SetRowBytes(int RowIndex, const std::string& Name, const std::vector<uint8_t>& Bytes) {
  const int i = ColumnIndex(Name);
  uint8_t* at = rows_.at(static_cast<size_t>(RowIndex)).image.data() + offsets_[static_cast<size_t>(i)];
  // Bytes must include the flag byte, which the caller sets: 0 for null, anything else for a
  // value.
  if (static_cast<int>(Bytes.size()) != 1 + NativeSize(columns_[static_cast<size_t>(i)])) {
    throw std::logic_error("wrong size for column " + Name);
  }
  std::memcpy(at, Bytes.data(), Bytes.size());
}

std::string TArrayDataSet::RowString(int RowIndex, const std::string& Name) const {
  const std::vector<uint8_t> b = RowBytes(RowIndex, Name);
  if (b[0] == 0) return "";
  // The length is bounded by the column, so text that fills it without a zero byte is not read
  // past its end.
  return std::string(reinterpret_cast<const char*>(b.data() + 1), strnlen(reinterpret_cast<const char*>(b.data() + 1), b.size() - 1));
}

int32_t TArrayDataSet::RowInteger(int RowIndex, const std::string& Name) const {
  const std::vector<uint8_t> b = RowBytes(RowIndex, Name);
  if (b[0] == 0) return 0;
  // Three bytes are the flag plus a 16-bit value; other sizes are read as 32-bit.
  return b.size() == 3 ? native::GetI16(b.data() + 1) : native::GetI32(b.data() + 1);
}

std::string TArrayDataSet::RowBlob(int RowIndex, const std::string& Name) const {
  const auto& blobs = rows_.at(static_cast<size_t>(RowIndex)).blobs;
  const auto it = blobs.find(ColumnIndex(Name) + 1);
  return it == blobs.end() ? "" : it->second;
}

// Reads the active record buffer, so it shows edits not yet posted, whereas RowBytes shows the
// stored row.
std::vector<uint8_t> TArrayDataSet::ActiveBytes(const std::string& Name) {
  const int i = ColumnIndex(Name);
  const uint8_t* at = ActiveBuffer() + offsets_[static_cast<size_t>(i)];
  return std::vector<uint8_t>(at, at + 1 + NativeSize(columns_[static_cast<size_t>(i)]));
}

// --- Buffers and bookmarks ------------------------------------------------------------

TRecordBuffer TArrayDataSet::AllocRecordBuffer() {
  auto* b = new uint8_t[static_cast<size_t>(recBufSize_)];
  std::memset(b, 0, static_cast<size_t>(recBufSize_));
  return b;
}

void TArrayDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

int32_t TArrayDataSet::BufferRowId(TRecordBuffer buffer) const { return native::GetI32(buffer + infoOffset_); }

void TArrayDataSet::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
  std::memcpy(Data, Buffer + infoOffset_ + 5, 4);
}

// Changes only the bookmark copy; the row id at infoOffset_ that BufferRowId reads stays as it
// was.
void TArrayDataSet::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
  std::memcpy(Buffer + infoOffset_ + 5, Data, 4);
}

TBookmarkFlag TArrayDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  return static_cast<TBookmarkFlag>(Buffer[infoOffset_ + 4]);
}

void TArrayDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Buffer[infoOffset_ + 4] = Value; }

// Finds the first row whose id is not below the given one, which works because ids only grow and
// new rows are appended. With ids 1, 2, 4, id 3 gives index 2, the row after the deleted one, and
// id 5 gives 3, the row count.
int TArrayDataSet::SeekRow(int32_t id) const {
  int i = 0;
  while (i < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(i)].id < id) ++i;
  return i;
}

bool TArrayDataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (!open_ || Bookmark.Size() != BookmarkSize()) return false;
  const int i = SeekRow(native::GetI32(Bookmark.Data()));
  // SeekRow may land on a later row, so the id must match exactly for the bookmark to count as
  // valid.
  return i < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(i)].id == native::GetI32(Bookmark.Data());
}

int TArrayDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  if (Bookmark1.Empty() || Bookmark2.Empty()) {
    // Two empty bookmarks are equal; an empty one sorts after any other.
    return Bookmark1.Empty() == Bookmark2.Empty() ? 0 : (Bookmark1.Empty() ? 1 : -1);
  }
  const int32_t a = native::GetI32(Bookmark1.Data());
  const int32_t b = native::GetI32(Bookmark2.Data());
  return a < b ? -1 : (a > b ? 1 : 0);
}

// --- Opening and closing ----------------------------------------------------------------

void TArrayDataSet::OpenCursor(bool InfoQuery) {
  Call("OpenCursor");
  TDataSet::OpenCursor(InfoQuery);
}

void TArrayDataSet::CloseCursor() {
  Call("CloseCursor");
  TDataSet::CloseCursor();
}

void TArrayDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  for (const ArrayColumn& c : columns_) FieldDefs().Add(c.Name, c.Type, c.Size, c.Required);
}

void TArrayDataSet::InternalOpen() {
  Log.push_back("InternalOpen");
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // The record buffer holds the image, the calculated fields, then the row id (4 bytes), the
  // bookmark flag (1) and the bookmark (4). CalcFieldsSize is read after the fields are bound.
  infoOffset_ = imageSize_ + CalcFieldsSize();
  recBufSize_ = infoOffset_ + 5 + 4;
  SetBookmarkSize(4);
  // Tested late, unlike in Call, so this failure strikes with the fields already created and bound
  // but open_ not yet set.
  if (FailOn.count("InternalOpen") != 0) DatabaseError("InternalOpen failed");
  open_ = true;
  // Position -1 lies before the first row, and the row count lies after the last.
  pos_ = -1;
}

void TArrayDataSet::InternalClose() {
  Call("InternalClose");
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  open_ = false;
  pendingBlobs_.clear();
}

// --- Fetching ------------------------------------------------------------------------

TGetResult TArrayDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const int n = static_cast<int>(rows_.size());
  switch (GetMode) {
    case gmNext:
      Log.push_back("GetRecord(next)");
      // Stops at the row count however often it is called, so with 3 rows a following gmPrior goes
      // from 3 to 2, the last row.
      if (pos_ < n) ++pos_;
      if (pos_ >= n) return grEOF;
      break;
    case gmPrior:
      Log.push_back("GetRecord(prior)");
      if (pos_ >= 0) --pos_;
      if (pos_ < 0) return grBOF;
      break;
    case gmCurrent:
      Log.push_back("GetRecord(current)");
      if (pos_ < 0 || pos_ >= n) {
        if (DoCheck) DatabaseError("No current record");
        return grError;
      }
      break;
  }
  const Row& row = rows_[static_cast<size_t>(pos_)];
  std::memcpy(Buffer, row.image.data(), static_cast<size_t>(imageSize_));
  native::PutI32(Buffer + infoOffset_, row.id);
  SetBookmarkFlag(Buffer, bfCurrent);
  native::PutI32(Buffer + infoOffset_ + 5, row.id);
  // Comes last because calculating reads the columns, row id and bookmark flag just placed in the
  // buffer.
  GetCalcFields(Buffer);
  return grOK;
}

void TArrayDataSet::InternalFirst() {
  Call("InternalFirst");
  pos_ = -1;
}

void TArrayDataSet::InternalLast() {
  Call("InternalLast");
  pos_ = static_cast<int>(rows_.size());
}

void TArrayDataSet::InternalGotoBookmark(const void* Bookmark) {
  const int32_t id = native::GetI32(Bookmark);
  Call("InternalGotoBookmark(" + std::to_string(id) + ")");
  // If the row is gone, this lands on the next remaining one, or past the end, where gmCurrent
  // finds no record.
  pos_ = SeekRow(id);
}

void TArrayDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  const int32_t id = native::GetI32(Buffer + infoOffset_ + 5);
  Call("InternalSetToRecord(" + std::to_string(id) + ")");
  pos_ = SeekRow(id);
}

int TArrayDataSet::GetRecNo() {
  TRecordBuffer b = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  // A record not yet backed by a row has no number; otherwise numbers start at 1.
  if (b == nullptr || GetBookmarkFlag(b) != bfCurrent) return -1;
  const int i = SeekRow(BufferRowId(b));
  return i < static_cast<int>(rows_.size()) ? i + 1 : -1;
}

// --- Editing --------------------------------------------------------------------------

void TArrayDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  Call("InternalInitRecord");
  std::memset(Buffer, 0, static_cast<size_t>(recBufSize_));
}

void TArrayDataSet::InitRecord(TRecordBuffer Buffer) {
  TDataSet::InitRecord(Buffer);
  // Set after the inherited call, which clears the buffer through InternalInitRecord; -1 stands
  // for no stored row.
  native::PutI32(Buffer + infoOffset_, -1);
}

void TArrayDataSet::DoOnNewRecord() {
  Log.push_back("DoOnNewRecord");
  TDataSet::DoOnNewRecord();
}

void TArrayDataSet::InternalEdit() {
  Call("InternalEdit");
  // The fresh row, as the engine re-reads it under its lock.
  std::memcpy(ActiveBuffer(), rows_.at(static_cast<size_t>(pos_)).image.data(), static_cast<size_t>(imageSize_));
}

void TArrayDataSet::InternalPost() {
  Call("InternalPost");
  Row* row = nullptr;
  if (State() == dsEdit) {
    row = &rows_.at(static_cast<size_t>(pos_));
  } else {
    Row fresh;
    // A new row goes to the end with the next id wherever the insert began, which keeps the ids
    // ascending for SeekRow.
    fresh.id = nextId_++;
    rows_.push_back(std::move(fresh));
    row = &rows_.back();
    pos_ = static_cast<int>(rows_.size()) - 1;
  }
  row->image.assign(ActiveBuffer(), ActiveBuffer() + imageSize_);
  // Only BLOBs written during this edit replace stored ones. The pending values are not dropped
  // here but in CloseBlob and InternalClose.
  for (const auto& [fieldNo, value] : pendingBlobs_) row->blobs[fieldNo] = value;
}

void TArrayDataSet::InternalCancel() { Call("InternalCancel"); }

void TArrayDataSet::InternalDelete() {
  Call("InternalDelete");
  // Afterwards pos_ already indexes the row that followed the deleted one, or equals the row count
  // if the last row went.
  rows_.erase(rows_.begin() + pos_);
}

void TArrayDataSet::InternalRefresh() { Call("InternalRefresh"); }

// --- Field data ---------------------------------------------------------------------

TRecordBuffer TArrayDataSet::GetActiveRecBuf() {
  // During Lookup every field access is redirected to the scratch buffer, whatever the state.
  if (lookingUp_) return lookupBuffer_.data();
  switch (State()) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsNewValue:
    case dsInternalCalc: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    default: return nullptr;
  }
}

const TArrayDataSet::Row* TArrayDataSet::RowOfBuffer(TRecordBuffer buffer) const {
  if (buffer[infoOffset_ + 4] != bfCurrent) return nullptr;
  const int i = SeekRow(BufferRowId(buffer));
  return i < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(i)].id == BufferRowId(buffer)
             ? &rows_[static_cast<size_t>(i)]
             : nullptr;
}

std::string TArrayDataSet::BlobValue(TField* field, TRecordBuffer buffer) const {
  // Pending values belong to the record being edited, so other buffers skip them. An insert
  // without one is empty, as there is no row to fall back on.
  if ((State() == dsEdit || State() == dsInsert) && buffer == ActiveBuffer()) {
    const auto it = pendingBlobs_.find(field->FieldNo());
    if (it != pendingBlobs_.end()) return it->second;
    if (State() == dsInsert) return "";
  }
  const Row* row = RowOfBuffer(buffer);
  if (row == nullptr) return "";
  const auto it = row->blobs.find(field->FieldNo());
  return it == row->blobs.end() ? "" : it->second;
}

bool TArrayDataSet::GetFieldData(TField* Field, void* Buffer) {
  TRecordBuffer record = GetActiveRecBuf();
  if (record == nullptr) return false;
  const uint8_t* at = nullptr;
  if (Field->FieldNo() > 0) {
    // A BLOB has no flag in use; an empty value counts as null.
    if (Field->IsBlob()) return !BlobValue(Field, record).empty();
    at = record + offsets_[static_cast<size_t>(Field->FieldNo() - 1)];
  } else {
    const TDataSetState s = State();
    if (s != dsBrowse && s != dsEdit && s != dsInsert && s != dsCalcFields && !lookingUp_) return false;
    // Calculated and lookup fields live behind the image, with the same flag-then-value form.
    at = record + imageSize_ + Field->Offset();
  }
  if (at[0] == 0) return false;
  // A null Buffer asks only whether the field has a value.
  if (Buffer != nullptr) std::memcpy(Buffer, at + 1, static_cast<size_t>(Field->DataSize()));
  return true;
}

void TArrayDataSet::SetFieldData(TField* Field, const void* Buffer) {
  const TDataSetState s = State();
  if (s != dsEdit && s != dsInsert && s != dsSetKey && s != dsCalcFields && s != dsFilter && s != dsNewValue &&
      s != dsInternalCalc) {
    DatabaseError(dbconsts::SNotEditing);
  }
  TRecordBuffer record = GetActiveRecBuf();
  if (record == nullptr) DatabaseError(dbconsts::SNotEditing);
  uint8_t* at = nullptr;
  if (Field->FieldNo() > 0) {
    // While fields are being calculated, only the calculated area may be written.
    if (s == dsCalcFields) DatabaseError(dbconsts::SNotEditing);
    if (Field->ReadOnly() && s != dsSetKey && s != dsFilter) {
      DatabaseErrorFmt(dbconsts::SFieldReadOnly, {Field->DisplayName()});
    }
    // Runs before the buffer is touched, so a rejected value leaves the old one in place.
    Field->Validate(Buffer);
    at = record + offsets_[static_cast<size_t>(Field->FieldNo() - 1)];
  } else {
    at = record + imageSize_ + Field->Offset();
  }
  const auto size = static_cast<size_t>(Field->DataSize());
  at[0] = Buffer != nullptr ? 1 : 0;
  if (Buffer != nullptr) {
    std::memcpy(at + 1, Buffer, size);
  } else {
    // Clearing also zeroes the value bytes, so a nulled column looks the same as one never set.
    std::memset(at + 1, 0, size);
  }
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue) DataEvent(deFieldChange, {Field, 0});
}

void TArrayDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  Log.push_back("ClearCalcFields");
  std::memset(Buffer + imageSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

std::unique_ptr<TStream> TArrayDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  if (blob == nullptr) DatabaseErrorFmt(dbconsts::SFieldAccessError, {Field->DisplayName(), "Blob"});
  if (Mode != TBlobStreamMode::bmRead && State() != dsEdit && State() != dsInsert) {
    DatabaseError(dbconsts::SNotEditing);
  }
  TRecordBuffer record = GetActiveRecBuf();
  // Without a record the caller gets an empty stream that is not tied to the field.
  if (record == nullptr) return std::make_unique<TMemoryStream>();
  // BlobValue prefers the pending value, so a second stream in the same edit sees what the first
  // one wrote.
  return std::make_unique<TArrayBlobStream>(*this, blob, Mode, BlobValue(Field, record));
}

void TArrayDataSet::CloseBlob(TField* Field) {
  Log.push_back("CloseBlob(" + Field->FieldName() + ")");
  // With the pending value gone, the field reads from the stored row again.
  pendingBlobs_.erase(Field->FieldNo());
}

// A BCD column here holds the raw 64-bit Currency value, matching its 8 bytes in NativeSize, so
// both conversions are exact copies.
bool TArrayDataSet::BCDToCurr(const void* BCD, Currency& Curr) {
  Curr = static_cast<Currency>(native::GetU64(BCD));
  return true;
}

bool TArrayDataSet::CurrToBCD(Currency Curr, void* BCD, int, int) {
  native::PutU64(BCD, static_cast<uint64_t>(Curr));
  return true;
}

// --- Lookup -------------------------------------------------------------------------

Variant TArrayDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues,
                              const std::string& ResultFields) {
  const std::vector<TField*> keys = GetFieldList(KeyFields);
  // A separate buffer leaves the cursor and the active record untouched. Its calculated area stays
  // zero, so calculated fields read as null here.
  lookupBuffer_.assign(static_cast<size_t>(recBufSize_), 0);
  struct Reset {
    bool& flag;
    // Ends the redirection on every way out, including an exception; the result is built before
    // this runs.
    ~Reset() { flag = false; }
  } reset{lookingUp_};
  lookingUp_ = true;
  for (const Row& row : rows_) {
    std::memcpy(lookupBuffer_.data(), row.image.data(), static_cast<size_t>(imageSize_));
    bool match = true;
    for (size_t i = 0; i < keys.size() && match; ++i) {
      // A single key is compared with KeyValues itself; several keys take its elements in the
      // order of KeyFields.
      const Variant& wanted = keys.size() == 1 ? KeyValues : KeyValues[static_cast<int>(i)];
      match = keys[i]->Value() == wanted;
    }
    // The first match in row order wins.
    if (match) return FieldValues(ResultFields);
  }
  return Variant::Null();
}
