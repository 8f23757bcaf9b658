// TVarnelDataSet: opening and closing, record buffers, bookmarks, fetching
// and the edit protocol.
#include "components/dataset/varnel_dataset.h"

#include <cstring>

#include "classlib/database_error.h"
#include "classlib/dataset/native_codec.h"
#include "classlib/db_consts.h"
#include "components/messages/component_messages.h"
#include "components/dataset/field_type_map.h"
#include "engine/engine_error.h"
#include "engine/format/scaled_decimal.h"
#include "engine/scope_guards.h"

TVarnelDataSet::TVarnelDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// Close must run while this class's overrides still exist; from the base destructor they would no
// longer be reached. A descendant's DestroyHandle is already out of reach here, so the version
// below runs.
TVarnelDataSet::~TVarnelDataSet() {
  Destroying();
  Quietly([this] { Close(); });
}

std::string TVarnelDataSet::TableFileName() const { return handle_ ? handle_->FileName() : std::string(); }

// --- Cursor ------------------------------------------------------------------------------

TDataFile* TVarnelDataSet::CreateHandle() { return nullptr; }

// Leaves handle_ pointing at the old cursor; CloseCursor sets it to nullptr straight afterwards. A
// cursor owned by a query is neither closed nor deleted.
void TVarnelDataSet::DestroyHandle() {
  if (handle_ == nullptr || handle_->OwnedByQuery) return;
  handle_->CloseTable();
  delete handle_;
}

TDataFile* TVarnelDataSet::GetLookupCursor(const std::string&, bool) { return nullptr; }

void TVarnelDataSet::OpenCursor(bool InfoQuery) {
  // The cursor has to be in place before the base class opens, because InternalOpen reads its
  // sizes through handle_.
  handle_ = CreateHandle();
  if (handle_ == nullptr) DatabaseError(dbbase::SHandleError);
  TDataSet::OpenCursor(InfoQuery);
}

void TVarnelDataSet::CloseCursor() {
  // The base class closes first, while handle_ is still valid, and only then is the cursor
  // destroyed.
  TDataSet::CloseCursor();
  if (handle_ != nullptr) {
    DestroyHandle();
    handle_ = nullptr;
  }
}

void TVarnelDataSet::InternalOpen() {
  // A provisional layout without calculated fields: their size is known only once the fields are
  // created and bound. SetBufferOffsets below computes the final one.
  layout_ = TRecordLayout::Compute(handle_->GetRecordSize(), 0, handle_->GetKeyLength());
  SetBookmarkSize(layout_.BookmarkSize);
  canModify_ = true;
  InternalInitFieldDefs();
  GetIndexInfo();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  // With a 100-byte record, 20 bytes of calculated fields and a 12-byte key, RecInfoOfs moves from
  // 100 to 120, BookmarkOfs becomes 125 and RecBufSize 137. Record buffers allocated before this
  // would be too small.
  SetBufferOffsets(false);
  AllocKeyBuffers();
  handle_->First();
  PrepareCursor();
  OpenFilters();
}

void TVarnelDataSet::InternalClose() {
  exprFilter_ = nullptr;  // the filters die with the cursor
  funcFilter_ = nullptr;
  FreeKeyBuffers();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  keyFieldCount_ = 0;
  keySize_ = 0;
  canModify_ = false;
  caseInsIndex_ = false;
}

void TVarnelDataSet::InternalInitFieldDefs() { ReadFieldDefs(*handle_); }

void TVarnelDataSet::ReadFieldDefs(TDataFile& Cursor) {
  FieldDefs().Clear();
  const int count = Cursor.GetLogicalFieldCount();
  for (int i = 1; i <= count; ++i) AddFieldDesc(Cursor.GetFieldDesc(true, static_cast<uint16_t>(i)));
}

void TVarnelDataSet::AddFieldDesc(const FieldDescriptor& Desc) {
  TMappedFieldType mapped;
  // A field without a framework type is left out, but FieldNo below keeps the engine's own number,
  // so the fields after it still address the right column.
  if (!MapEngineFieldType(Desc.type, Desc.subtype, Desc.declaredSize, Desc.declaredDecimals, mapped)) return;
  std::string name = Desc.name;
  for (int k = 1; FieldDefs().IndexOf(name) >= 0; ++k) name = Format("%s_%d", {Desc.name, k});
  TFieldDef* def = FieldDefs().Add(name, mapped.DataType, mapped.Size, Desc.required);
  def->FieldNo = Desc.fieldNumber;
  def->Precision = mapped.Precision;
  def->InternalCalcField = false;
}

// With ReadSizes false the record and key sizes already in layout_ are kept and only the
// calculated part is renewed. Buffers allocated under the old layout do not fit the new one.
void TVarnelDataSet::SetBufferOffsets(bool ReadSizes) {
  const int recordSize = ReadSizes ? handle_->GetRecordSize() : layout_.RecordSize;
  const int bookmarkSize = ReadSizes ? handle_->GetKeyLength() : layout_.BookmarkSize;
  layout_ = TRecordLayout::Compute(recordSize, CalcFieldsSize(), bookmarkSize);
  SetBookmarkSize(bookmarkSize);
}

// --- Record buffers and bookmarks -----------------------------------------------------------

TRecordBuffer TVarnelDataSet::AllocRecordBuffer() { return new uint8_t[static_cast<size_t>(layout_.RecBufSize)]; }

void TVarnelDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

void TVarnelDataSet::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
  std::memcpy(Data, layout_.Bookmark(Buffer), static_cast<size_t>(layout_.BookmarkSize));
}

void TVarnelDataSet::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
  std::memcpy(layout_.Bookmark(Buffer), Data, static_cast<size_t>(layout_.BookmarkSize));
}

TBookmarkFlag TVarnelDataSet::GetBookmarkFlag(TRecordBuffer Buffer) { return layout_.Flag(Buffer); }

void TVarnelDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { layout_.SetFlag(Buffer, Value); }

void TVarnelDataSet::CheckBookmarkSize(const TBookmark& Bookmark) const {
  if (Bookmark.Size() != layout_.BookmarkSize) DatabaseError(dbconsts::SInvalidBookmark);
}

bool TVarnelDataSet::BookmarkValid(const TBookmark& Bookmark) {
  if (handle_ == nullptr || Bookmark.Empty() || Bookmark.Size() != layout_.BookmarkSize) return false;
  // The test moves the engine cursor away from the dataset's row, so the framework is told before
  // the seek.
  CursorPosChanged();
  handle_->GotoKey(Bookmark.Data());
  if (handle_->GetCurrentRecord(nullptr, false) != ec::None) return false;
  std::vector<uint8_t> key(static_cast<size_t>(layout_.BookmarkSize));
  handle_->GetCurrentKey(key.data());
  // GotoKey settles on the nearest key, so a successful read proves only that some row is there;
  // the keys must also be equal.
  return handle_->CompareKeys(key.data(), Bookmark.Data()) == 0;
}

int TVarnelDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
  // Indexed by (Bookmark1 empty, Bookmark2 empty).
  static constexpr int kEmptyOrder[2][2] = {{2, -1}, {1, 0}};
  // 2 marks the case where both bookmarks hold a key and the engine must compare them. An empty
  // first and a filled second pick row 1, column 0, giving 1.
  const int fixed = kEmptyOrder[Bookmark1.Empty()][Bookmark2.Empty()];
  if (fixed != 2) return fixed;
  if (handle_ == nullptr) return 0;
  // Keys of another index differ in length or meaning, so sizes are checked before CompareKeys
  // reads BookmarkSize bytes from both.
  CheckBookmarkSize(Bookmark1);
  CheckBookmarkSize(Bookmark2);
  const int32_t c = handle_->CompareKeys(Bookmark1.Data(), Bookmark2.Data());
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void TVarnelDataSet::InternalGotoBookmark(const void* Bookmark) {
  handle_->GotoKey(static_cast<const uint8_t*>(Bookmark));
}

void TVarnelDataSet::InternalSetToRecord(TRecordBuffer Buffer) { InternalGotoBookmark(layout_.Bookmark(Buffer)); }

// --- Fetching and moving ------------------------------------------------------------------

TGetResult TVarnelDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  EngineErrorCode status = ec::None;
  switch (GetMode) {
    case gmCurrent: status = handle_->GetCurrentRecord(Buffer, false); break;
    case gmNext: status = handle_->GetNextRecord(Buffer); break;
    case gmPrior: status = handle_->GetPriorRecord(Buffer); break;
  }
  switch (status) {
    case ec::None:
      // Only a fetched row gets its flag, number, calculated fields and bookmark. The bookmark is
      // the cursor's key at this moment, which InternalSetToRecord later uses to seek back to the
      // row.
      layout_.SetFlag(Buffer, bfCurrent);
      layout_.SetRecNo(Buffer, handle_->GetSequenceNumber());
      GetCalcFields(Buffer);
      handle_->GetCurrentKey(layout_.Bookmark(Buffer));
      return grOK;
    case ec::BeginningOfFile: return grBOF;
    case ec::EndOfFile: return grEOF;
    default:
      // With DoCheck false the engine's status is dropped and the caller sees just grError.
      if (DoCheck) CheckEngineStatus(status, TableFileName());
      return grError;
  }
}

bool TVarnelDataSet::GetCurrentRecord(TRecordBuffer Buffer) {
  // A newly inserted row carries bfInserted and has no stored counterpart to read, so it yields
  // false.
  if (IsEmpty() || layout_.Flag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  return handle_->GetCurrentRecord(Buffer, false) == ec::None;
}

void TVarnelDataSet::InternalFirst() { handle_->First(); }
void TVarnelDataSet::InternalLast() { handle_->Last(); }
void TVarnelDataSet::InternalRefresh() { handle_->Refresh(); }

int TVarnelDataSet::GetRecordCount() {
  CheckActive();
  return handle_->GetRecordCount();
}

int TVarnelDataSet::GetRecNo() {
  CheckActive();
  if (State() == dsBrowse && IsEmpty()) return -1;
  // While calculated fields are computed, the row in question is in CalcBuffer, not in the active
  // buffer.
  TRecordBuffer b = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  return b == nullptr ? -1 : layout_.RecNo(b);
}

void TVarnelDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  // Asking for the present row returns before any scroll event fires or the cursor moves.
  if (Value == RecNo()) return;
  DoBeforeScroll();
  handle_->GotoPosition(Value);
  Resync({rmCenter});
  DoAfterScroll();
}

// --- Editing ------------------------------------------------------------------------------

void TVarnelDataSet::InternalInitRecord(TRecordBuffer Buffer) { handle_->InitRecord(Buffer); }

void TVarnelDataSet::InitRecord(TRecordBuffer Buffer) {
  // The record info is written after the base class has initialised the buffer; -1 and bfInserted
  // then mark a row the engine does not have yet.
  TDataSet::InitRecord(Buffer);
  layout_.SetRecNo(Buffer, -1);
  layout_.SetFlag(Buffer, bfInserted);
}

void TVarnelDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  std::memset(Buffer + layout_.RecordSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

// Both tests are needed: in a unique index the key does not include the record ID, so a deleted
// row's key may since have been taken by another row. On success the cursor stands on the row,
// which InternalEdit and InternalDelete rely on.
void TVarnelDataSet::CheckSameRow(TRecordBuffer Buffer) {
  const uint8_t* bookmark = layout_.Bookmark(Buffer);
  handle_->GotoKey(bookmark);
  std::vector<uint8_t> key(static_cast<size_t>(layout_.BookmarkSize));
  handle_->GetCurrentKey(key.data());
  const uint8_t* row = handle_->GetCurrentRecordBuffer();
  if (handle_->CompareKeys(key.data(), bookmark) != 0 || row == nullptr ||
      TDataFile::GetRecordIDOf(row) != TDataFile::GetRecordIDOf(Buffer)) {
    CursorPosChanged();
    CheckEngineStatus(ec::RecordNotFound, TableFileName());
  }
}

void TVarnelDataSet::InternalEdit() {
  TRecordBuffer buffer = ActiveBuffer();
  CheckSameRow(buffer);
  // The locked read goes to a scratch image: a row that changed under the
  // lock must not overwrite the buffer.
  std::vector<uint8_t> fresh(static_cast<size_t>(layout_.RecordSize));
  CheckEngineStatus(handle_->GetCurrentRecord(fresh.data(), true), TableFileName());
  // The row can be replaced between CheckSameRow and the lock, so its identity is checked again
  // now that it is locked. The lock is released before raising, or it would outlast the failed
  // edit.
  if (TDataFile::GetRecordIDOf(fresh.data()) != TDataFile::GetRecordIDOf(buffer)) {
    handle_->UnlockRecord(0);
    CursorPosChanged();
    CheckEngineStatus(ec::RecordNotFound, TableFileName());
  }
  // Editing starts from the row as it is now, not as it was when fetched. Only the engine image is
  // copied; calculated fields, record info and bookmark stay.
  std::memcpy(buffer, fresh.data(), fresh.size());
}

void TVarnelDataSet::InternalDelete() {
  CheckSameRow(ActiveBuffer());
  // Deletes the row under the cursor, which is the active one only because CheckSameRow has just
  // sought and verified it.
  handle_->DeleteRecord();
}

void TVarnelDataSet::InternalCancel() {
  // Only an edit took a row lock in InternalEdit; a cancelled insert has none to release.
  if (State() == dsEdit) handle_->UnlockRecord(0);
}

void TVarnelDataSet::InternalPost() {
  if (State() == dsEdit) {
    handle_->ModifyRecord(ActiveBuffer(), true);
  } else {
    handle_->InsertRecord(ActiveBuffer());
  }
}

void TVarnelDataSet::InternalAddRecord(TRecordBuffer Buffer, bool) { handle_->InsertRecord(Buffer); }

void TVarnelDataSet::Post() {
  TDataSet::Post();
  // In set-key state the pending work is a key buffer rather than a row, so it is committed here;
  // Cancel ends the same state without committing.
  if (State() == dsSetKey) PostKeyBuffer(true);
}

void TVarnelDataSet::Cancel() {
  TDataSet::Cancel();
  if (State() == dsSetKey) PostKeyBuffer(false);
}

// --- Decimals and text --------------------------------------------------------------------

bool TVarnelDataSet::BCDToCurr(const void* BCD, Currency& Curr) {
  Curr = DecodeCurrencyDecimal(static_cast<ScaledDecimal>(native::GetU64(BCD)));
  return true;
}

bool TVarnelDataSet::CurrToBCD(Currency Curr, void* BCD, int, int Decimals) {
  // Clamping comes before the narrowing cast, which would otherwise wrap: 300 becomes 255 here
  // instead of 44, and -1 becomes 0.
  const auto decimals = static_cast<uint8_t>(Decimals < 0 ? 0 : (Decimals > 255 ? 255 : Decimals));
  native::PutU64(BCD, static_cast<uint64_t>(EncodeCurrencyDecimal(decimals, Curr)));
  return true;
}

int TVarnelDataSet::Translate(const char* Src, char* Dest, bool) {
  const size_t length = std::strlen(Src);
  // No character conversion takes place; the text is copied with its terminator unless it is
  // already in place. For "abc" 4 bytes are copied and 3 is returned.
  if (Src != Dest) std::memcpy(Dest, Src, length + 1);
  return static_cast<int>(length);
}
