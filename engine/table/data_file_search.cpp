// Index selection, key search and key ranges of the table cursor.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/format/key_buffer.h"
#include "engine/table/data_file_cursor.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"
#include "platform/win1252.h"

namespace {

bool NonUniqueSecondary(const TIndexFile& index) {
  const uint8_t slot = index.SelectedSlot();
  return slot >= 1 && slot <= kMaxSecondaryIndexes && !index.SelectedUnique();
}

// Bytes taken by the first count key fields of the selected index.
int KeyFieldsLength(const TDataFile& table, const IndexDescriptor& d, int count) {
  int length = 0;
  for (int i = 0; i < count && i < d.fieldCount && i < kMaxIndexKeyFields; ++i)
    length += table.GetFieldDesc(false, d.fieldNumbers[i]).storageSize + 1;
  return std::min<int>(length, d.keyLength);
}

// Fills key (zeroed, of the key's length) with the key of source (a key
// already, or a record) for the selected index.
void FillSourceKey(TDataFile& table, bool rawKey, const uint8_t* source, uint8_t* key) {
  TIndexFile& index = *table.IndexFile();
  if (rawKey) {
    std::memcpy(key, source, index.KeyLength());
  } else {
    table.BuildKey(index.SelectedSlot(), source, key, source);
  }
}

// The same in a new zeroed buffer of the key's length.
std::vector<uint8_t> SourceKey(TDataFile& table, bool rawKey, const uint8_t* source) {
  std::vector<uint8_t> key(std::max<size_t>(table.IndexFile()->KeyLength(), 1), 0);
  FillSourceKey(table, rawKey, source, key.data());
  return key;
}

// A range bound: the given key with the bytes behind its first fieldCount
// fields filled towards the outside of the range; a missing bound is the
// lowest (start) or highest (end) key of the index's order.
std::vector<uint8_t> RangeBound(TDataFile& table, bool rawKey, const uint8_t* source, int fieldCount,
                                bool isStart) {
  TIndexFile& index = *table.IndexFile();
  const int length = index.KeyLength();
  // Low bytes come first in an ascending index, last in a descending one.
  const bool low = isStart != index.SelectedDescending();
  if (!source) {
    std::vector<uint8_t> key(kPageEntryBytes, 0);
    if (!low) TIndexFile::FillKeyHigh(key.data(), 0, length);
    return key;
  }
  std::vector<uint8_t> key = SourceKey(table, rawKey, source);
  const IndexDescriptor d = index.GetIndexDescriptor(index.SelectedSlot());
  int count = std::clamp(fieldCount, 0, static_cast<int>(d.fieldCount));
  if (count == 0 && NonUniqueSecondary(index)) count = d.fieldCount;
  if (count > 0 && (count < d.fieldCount || NonUniqueSecondary(index))) {
    const int from = KeyFieldsLength(table, d, count);
    if (low) {
      TIndexFile::FillKeyLow(key.data(), from, length);
    } else {
      TIndexFile::FillKeyHigh(key.data(), from, length);
    }
  }
  return key;
}

}  // namespace

void TDataFile::SelectIndex(uint8_t slot) {
  if (slot == indexFile_->SelectedSlot()) return;
  // An undefined slot, or the internal one of deleted records, is refused
  // before the range or the cursor change.
  if (slot != kPhysicalOrder && (slot == kDeletedSlot || indexFile_->GetIndexDescriptor(slot).keyLength == 0))
    RaiseEngineError(ec::InvalidIndexName, fileName_);
  ReadBracket<TDataFile> read(*this);
  indexFile_->ResetRange();
  indexFile_->SelectIndex(slot);
  ResyncCursorRecord(*this);
}

void TDataFile::SelectIndexByName(const std::string& name) {
  // In physical order the index name is the last one used: it never matches.
  if (indexFile_->SelectedSlot() != kPhysicalOrder &&
      AnsiCompareText(name, indexFile_->SelectedName()) == 0)
    return;
  ReadBracket<TDataFile> read(*this);
  indexFile_->ResetRange();
  indexFile_->SelectIndexByName(name);
  // The cursor belongs to the index now selected, also when the name is refused.
  ResyncCursorRecord(*this);
  if (AnsiCompareText(indexFile_->SelectedName(), name) != 0)
    RaiseEngineError(ec::InvalidIndexName, fileName_, {}, name);
}

uint8_t TDataFile::GetCurrentIndex() const { return indexFile_->SelectedSlot(); }

std::string TDataFile::GetCurrentIndexName() const {
  const uint8_t slot = indexFile_->SelectedSlot();
  return slot == 0 || slot == kPhysicalOrder ? std::string() : indexFile_->SelectedName();
}

uint8_t TDataFile::GetIndexCount() const { return indexFile_->GetIndexCount(); }

uint8_t TDataFile::GetKeyFieldCount() const {
  const uint8_t slot = indexFile_->SelectedSlot();
  return slot == kPhysicalOrder ? 0 : indexFile_->GetIndexFieldCount(slot);
}

bool TDataFile::IsIndexUnique() const {
  const uint8_t slot = indexFile_->SelectedSlot();
  return slot != kPhysicalOrder && (slot == 0 || indexFile_->IsIndexUnique(slot));
}

std::array<uint16_t, kMaxIndexKeyFields> TDataFile::GetIndexFields(uint8_t slot) const {
  return indexFile_->GetIndexFields(slot);
}

IndexDescriptor TDataFile::GetIndexDescriptor(uint8_t slot) const {
  return indexFile_->GetIndexDescriptor(slot);
}

bool TDataFile::FindKey(bool rawKey, const uint8_t* source, int fieldCount, bool nearest,
                        int partialLength, uint8_t* outRecord) {
  if (!source) return false;
  ReadBracket<TDataFile> read(*this);
  bool found = false;
  if (indexFile_->SelectedSlot() != kPhysicalOrder) {
    KeyBuffer key(indexFile_->KeyLength());
    FillSourceKey(*this, rawKey, source, key.data());
    // Read in place: a search changes no descriptor.
    const IndexDescriptor& d = indexFile_->Header().slots[indexFile_->SelectedSlot()];
    const int keyFields = d.fieldCount;
    // Never past the key: at most every key field, and a prefix of the field
    // after them only when there is one, at most its size.
    fieldCount = std::clamp(fieldCount, 0, keyFields);
    partialLength = fieldCount < keyFields ? std::max(partialLength, 0) : 0;
    if (partialLength > 0) {
      const int size = GetFieldDesc(false, d.fieldNumbers[fieldCount]).storageSize;
      partialLength = std::min(partialLength, size);
    }
    const bool partial = (fieldCount > 0 && fieldCount < keyFields) || NonUniqueSecondary(*indexFile_) ||
                         (fieldCount == 0 && partialLength > 0);
    if (!partial) {
      found = indexFile_->FindKey(key.data(), nearest);
    } else {
      if (NonUniqueSecondary(*indexFile_) && fieldCount == 0 && partialLength == 0)
        fieldCount = keyFields;
      const int length = std::min<int>((partialLength > 0 ? partialLength + 1 : 0) +
                                           KeyFieldsLength(*this, d, fieldCount),
                                       indexFile_->KeyLength());
      if (indexFile_->SelectedDescending()) {
        TIndexFile::FillKeyHigh(key.data(), length, indexFile_->KeyLength());
      } else {
        TIndexFile::FillKeyLow(key.data(), length, indexFile_->KeyLength());
      }
      indexFile_->FindKey(key.data(), true);
      found = indexFile_->CurrentKeyStartsWith(key.data(), length);
      // A miss without nearest leaves the cursor on its record.
      if (!found && !nearest) ResyncCursor();
    }
    if (indexFile_->Eof()) indexFile_->Last();
  }
  MakeCursorRecordCurrent(*this, false, rdForward);
  CopyCurrentRecord(*this, outRecord);
  return found;
}

bool TDataFile::FindRecordKey(const uint8_t* record, uint8_t* outRecord) {
  if (!record) return false;
  ReadBracket<TDataFile> read(*this);
  bool found = false;
  if (indexFile_->SelectedSlot() != kPhysicalOrder) {
    KeyBuffer key(indexFile_->KeyLength());
    FillSourceKey(*this, false, record, key.data());
    const int length = indexFile_->KeyLength() - (NonUniqueSecondary(*indexFile_) ? 4 : 0);
    found = indexFile_->FindPartialKey(key.data(), length);
  }
  MakeCursorRecordCurrent(*this, false, rdForward);
  CopyCurrentRecord(*this, outRecord);
  return found;
}

void TDataFile::SetRange(bool rawKeys, const uint8_t* start, int startFieldCount, const uint8_t* end,
                         int endFieldCount) {
  ReadBracket<TDataFile> read(*this);
  if (indexFile_->SelectedSlot() != kPhysicalOrder) {
    const std::vector<uint8_t> low = RangeBound(*this, rawKeys, start, startFieldCount, true);
    const std::vector<uint8_t> high = RangeBound(*this, rawKeys, end, endFieldCount, false);
    indexFile_->SetRangeStart(low.data());
    indexFile_->SetRangeEnd(high.data());
    indexFile_->SetRangeActive();
  }
  ResyncCursorRecord(*this);
}

void TDataFile::CancelRange() {
  ReadBracket<TDataFile> read(*this);
  indexFile_->ResetRange();
  ResyncCursorRecord(*this);
}

bool TDataFile::IsRangeSet() const { return indexFile_->RangeActive(); }
