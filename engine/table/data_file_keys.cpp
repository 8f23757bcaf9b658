// Index keys built from records, bookmarks, and the cursor reset and resync.
#include <array>
#include <cstring>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/format/key_buffer.h"
#include "engine/engine_error.h"
#include "engine/format/field_key.h"
#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"
#include "engine/scope_guards.h"

namespace {

// Turns records into byte strings that compare in index order, and turns such keys back into
// cursor positions. In physical order a key is just the four-byte record number; in an index it is
// one marker byte and the encoded value per field, sometimes followed by the record id.
// GetCurrentKey and GotoKey save and restore a position, ResetCursor reapplies range and filters,
// and ResyncCursor finds the place again from rememberedKey_ or the current record. All of them
// depend on the slot selected in the index file, so a key is only meaningful under the order it
// was made in.
constexpr size_t kValueBufferSize = 251;
constexpr uint16_t kBookmarkLength = 4;

template <size_t N>
void Put(uint8_t* dest, const std::array<uint8_t, N>& bytes) {
  std::memcpy(dest, bytes.data(), N);
}

// High byte first, so comparing bytes orders the numbers: 255 gives 0,0,0,255 and 258 gives
// 0,0,1,2, which sorts after it.
void PutBookmark(uint8_t* key, uint32_t recordNumber) {
  for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(recordNumber >> (24 - 8 * i));
}

uint32_t GetBookmark(const uint8_t* key) {
  return (uint32_t{key[0]} << 24) | (uint32_t{key[1]} << 16) | (uint32_t{key[2]} << 8) | key[3];
}

}  // namespace

// Reverses the sort order of the bytes: 1 and 2 become 254 and 253.
void TDataFile::InvertBytes(uint8_t* buffer, int count) {
  for (int i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(255 - buffer[i]);
}

// The caller sets the marker at dest[0] first, because a descending field inverts it together with
// the value: NULL's 0 becomes 255 and sorts after 254. For a string the count is one less, so its
// last key byte stays as encoded.
void TDataFile::EncodeKeyField(const FieldDescriptor& f, const uint8_t* value, uint8_t* dest,
                               bool caseInsensitive, bool descending) const {
  EncodeFieldKey(f, value, f.storageSize, dest + 1, caseInsensitive);
  if (descending) InvertBytes(dest, f.type == fcString ? static_cast<int>(f.storageSize) : static_cast<int>(f.storageSize) + 1);
}

// Field values come from record, but the record id comes from idRecord. A non-unique secondary
// index on one 4-byte field gives 1 + 4 + 4 = 9 bytes.
void TDataFile::BuildKey(uint8_t slot, const uint8_t* record, uint8_t* key, const uint8_t* idRecord) {
  if (slot == kPhysicalOrder || slot >= kIndexSlotCount) RaiseEngineError(ec::InvalidIndexName, fileName_);
  // Read in place: building a key changes no descriptor.
  const IndexDescriptor& d = indexFile_->Header().slots[slot];
  std::memset(key, 0, d.keyLength);
  int position = 0;
  for (int i = 0; i < d.fieldCount && i < kMaxIndexKeyFields; ++i) {
    const uint16_t number = d.fieldNumbers[i];
    const FieldDescriptor& f = GetFieldDesc(false, number);
    // A key never reaches past its length, whatever the header says.
    if (position + f.storageSize + 1 > d.keyLength) RaiseEngineError(ec::IndexPagesCorrupt, fileName_);
    // Single fields are inverted only when the index as a whole is not marked descending;
    // CompareKeys handles a whole descending index by reversing the comparison.
    const bool descending = d.descending != 1 && d.fieldDescending[i] != 0;
    if (f.type != fcBlob) {
      // Read in place: the stored bytes are the value (GetFieldValue's copy).
      key[position] = f.NullIn(record) ? 0 : 1;
      EncodeKeyField(f, f.ValueIn(record), key + position, d.caseInsensitive != 0, descending);
    } else {
      uint8_t value[kValueBufferSize] = {};
      bool isNull = true;
      GetFieldValue(false, number, record, value, isNull);
      key[position] = isNull ? 0 : 1;
      EncodeKeyField(f, value, key + position, d.caseInsensitive != 0, descending);
    }
    position += f.storageSize + 1;
  }
  // The record id keeps keys with equal field values distinct.
  if (slot > 0 && slot <= kMaxSecondaryIndexes && d.unique == 0) {
    if (position + 4 > d.keyLength) RaiseEngineError(ec::IndexPagesCorrupt, fileName_);
    Put(key + position, Int32ToKey(static_cast<int32_t>(RecordIdOf(idRecord))));
  }
}

void TDataFile::BuildDeletedKey(const uint8_t* record, uint8_t* key, const uint8_t* idRecord) {
  std::memset(key, 0, kDeletedKeyLength);
  // The flag leads, so records not deleted sort before deleted ones.
  key[0] = RecordIsDeleted(record) ? 1 : 0;
  Put(key + 1, Int32ToKey(static_cast<int32_t>(RecordIdOf(idRecord))));
}

uint16_t TDataFile::GetKeyLength() const {
  return indexFile_->SelectedSlot() == kPhysicalOrder ? kBookmarkLength : indexFile_->KeyLength();
}

int32_t TDataFile::CompareKeys(const uint8_t* keyA, const uint8_t* keyB) const {
  if (indexFile_->SelectedSlot() == kPhysicalOrder) return CompareBytes(keyA, keyB, kBookmarkLength, 0);
  return CompareBytes(keyA, keyB, indexFile_->KeyLength(), indexFile_->SelectedDescending() ? 1 : 0);
}

// The key buffer must hold GetKeyLength() bytes. Without a current record the key is left all
// zero.
void TDataFile::GetCurrentKey(uint8_t* key) {
  ReadBracket<TDataFile> read(*this);
  CheckForChanges();
  TRecord* current = GetRecord(indexFile_->GetRecordNumber(), 1, rdForward);
  SetCurrentRecord(current);
  std::memset(key, 0, GetKeyLength());
  if (!current) return;
  if (indexFile_->SelectedSlot() == kPhysicalOrder) {
    PutBookmark(key, current->RecordNumber());
  } else {
    BuildKey(indexFile_->SelectedSlot(), current->GetBuffer(), key, current->GetBuffer());
  }
}

void TDataFile::GotoKey(const uint8_t* key) {
  ReadBracket<TDataFile> read(*this);
  if (indexFile_->SelectedSlot() == kPhysicalOrder) {
    indexFile_->SetPhysicalPosition(GetBookmark(key));
    indexFile_->ResyncPhysical();
  } else {
    indexFile_->FindKey(key, true);
  }
  // Must come before GetRecord, since a changed table drops the cached records.
  CheckForChanges();
  SetCurrentRecord(GetRecord(indexFile_->GetRecordNumber(), 1, rdForward));
}

// Zero means no appended record, so in bitmap mode the bitmaps are rebuilt in full.
void TDataFile::ResetCursor() { ResetCursorAfterAppend(0); }

void TDataFile::ResetCursorAfterAppend(uint32_t appended) {
  // Bitmap mode follows the filters and the order; the bitmaps are rebuilt,
  // or patched with an appended record to the bytes a rebuild would make.
  indexFile_->UpdateFilterState();
  indexFile_->ApplyRange();
  if (!indexFile_->BitmapMode()) return;
  // When the patch is refused, control falls through to the full rebuild.
  if (appended != 0 && indexFile_->AppendToBitmaps(appended)) return;
  indexFile_->PrepareFilters();
  indexFile_->CombineFilters();
}

void TDataFile::ResyncCursor() {
  TRecord* current = CurrentRecord();
  if (indexFile_->SelectedSlot() == kPhysicalOrder) {
    uint32_t number = current ? current->RecordNumber() : 0;
    // A remembered key wins over the current record, but only if its length fits the selected
    // order.
    if (rememberedKey_.size() == kBookmarkLength) number = GetBookmark(rememberedKey_.data());
    // Zero means that no position is known.
    if (number == 0) {
      indexFile_->First();
    } else {
      indexFile_->SetPhysicalPosition(number);
      indexFile_->ResyncPhysical();
    }
    return;
  }
  const size_t length = indexFile_->KeyLength();
  KeyBuffer key(length);
  if (rememberedKey_.size() == length) {
    std::memcpy(key.data(), rememberedKey_.data(), length);
  } else if (current) {
    BuildKey(indexFile_->SelectedSlot(), current->GetBuffer(), key.data(), current->GetBuffer());
  }
  indexFile_->FindKey(key.data(), true, true);
}
