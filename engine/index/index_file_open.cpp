// TIndexFile: construction, open, close, creation, header, selection.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/format/field_descriptor.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"
#include "engine/scope_guards.h"
#include "engine/text_utils.h"
#include "platform/win1252.h"

// Opens, creates, empties and closes the index file, keeps its header in memory, and tracks which
// index is selected. Opening reads and validates the header, selects slot 0, and compares the
// stored record count with the primary tree before positioning on the first key. The sel fields
// are copies of the selected slot's descriptor, so a change to that slot must be followed by
// LoadSelectedDescriptor. The header's change counter ties instances together: writing the header
// moves it, and CheckForChanges reloads header, cache and cursor when the disk holds another
// value.
TIndexFile::TIndexFile(TIndexFileOwner* owner) : owner_(owner) {}

TIndexFile::~TIndexFile() {
  // Destructors are noexcept by default, so an exception escaping from Close would terminate the
  // program.
  Quietly([this] { Close(); });
}

std::string TIndexFile::GetFullFileName(const std::string& name) const {
  return RemoveFileExt(TrimPath(name)) + ".IDX";
}

void TIndexFile::ApplyCipher(uint8_t* buffer, size_t length) const {
  uint8_t low, high;
  owner_->GetRecordKeyPair(low, high);
  EncryptBuffer(buffer, length, low, high);
}

// The selected index's name goes into the error, but not in physical order, where selName_ still
// holds the name of the index selected before.
void TIndexFile::RaiseIndexError(EngineErrorCode code) {
  RaiseEngineError(code, fileName_, {}, selected_ == kPhysicalOrder ? std::string() : selName_);
}

// Accepts slots inside the array, including ones beyond indexCount that hold no definition.
void TIndexFile::CheckSlot(int slot) const {
  if (slot < 0 || slot >= kIndexSlotCount) RaiseEngineError(ec::InvalidIndexName, fileName_);
}

void TIndexFile::Open() {
  TFileHandler::Open();
  cache_.SetSoleWriter(exclusive_);
  headerCurrent_ = false;
  const bool shared = !exclusive_ && !readOnlyOnDisk_;
  Bracket<TIndexFile, &TIndexFile::ReadLock, &TIndexFile::ReadUnlock> lock(shared ? this : nullptr);
  // The header and the page behind it (mostly the first leaf of the primary
  // index) in one read; the read lock keeps writers out until it is dropped.
  ReadWindowScope window(*this, 0, kIndexHeaderSize + kIndexPageSize);
  ReadHeader();
  // Without sharing, no lock cycle makes the header stale, so it stays current from here on.
  if (!shared) headerCurrent_ = true;
  ordinal_ = 1;
  rangeFirst_ = 1;
  rangeLast_ = static_cast<int32_t>(header_.recordCount);
  rangeActive_ = false;
  ResetRangeKeys();
  bitmapMode_ = false;
  hasFilters_ = false;
  callback_ = nullptr;
  callbackActive_ = false;
  visibleCount_ = 0;
  bof_ = eof_ = false;
  curPage_ = 0;
  // Set directly because SelectIndex(0) returns early when slot 0 is already selected, which would
  // keep values from before this header was read.
  selected_ = 0;
  LoadSelectedDescriptor();
  // A repair must be able to open a damaged file, so it skips the field and count checks and the
  // positioning.
  if (owner_->IsRepairing()) return;
  CheckKeyFields();
  // The record count is the primary index's key total: one root page read,
  // which First needs anyway.
  const uint32_t keys = header_.slots[0].keyLength == 0 ? 0 : Tree().KeyCount();
  // For example, a header count of 100 against 99 keys in the primary tree refuses the open.
  if (keys != header_.recordCount) RaiseIndexError(ec::IndexPagesCorrupt);
  First();
}

void TIndexFile::Close() {
  cache_.ClearPageCache();
  callback_ = nullptr;
  callbackActive_ = false;
  hasFilters_ = false;
  bitmapMode_ = false;
  cursorBitmap_.Free();
  filters_.clear();
  rangeBitmap_.Free();
  notDeletedBitmap_.Free();
  bitmapSize_ = 0;
  rangeActive_ = false;
  rangeStart_.clear();
  rangeEnd_.clear();
  ordinal_ = rangeFirst_ = rangeLast_ = 0;
  visibleCount_ = 0;
  bof_ = eof_ = false;
  curPage_ = 0;
  TFileHandler::Close();
}

void TIndexFile::CreateFile() {
  TFileHandler::CreateFile();
  // The fresh header must be in place before SizePageCache and LoadSelectedDescriptor, which both
  // read it.
  header_ = IndexFileHeader{};
  headerValid_ = true;
  SetUpDeletedSlot(header_.slots[kDeletedSlot]);
  cache_.ClearPageCache();
  SizePageCache();
  headerCurrent_ = true;
  ResetRangeKeys();
  selected_ = 0;
  LoadSelectedDescriptor();
  CountRecords();
  WriteHeader();
}

void TIndexFile::ReadHeader() {
  ForgetDiskSize();  // it goes with the header read
  std::vector<uint8_t> image(kIndexHeaderSize, 0);
  Seek(0, 0);
  Read(image.data(), kIndexHeaderSize);  // a short exclusive read leaves zeros
  Decipher(image.data(), image.size());
  IndexFileHeader header;
  DecodeIndexFileHeader(image.data(), header);
  EngineErrorCode code = ValidateIndexFileHeader(image.data(), header);
  // A wrong version raises even during repair; other header errors are then let through and
  // recorded as headerValid_ false.
  if (code == ec::WrongVersion || (code != ec::None && !owner_->IsRepairing()))
    RaiseEngineError(code, fileName_);
  // Assigned only after validation, so a raise above leaves the previous header in memory.
  header_ = header;
  headerValid_ = code == ec::None;
  SizePageCache();
}

void TIndexFile::SizePageCache() {
  // Counts the secondary indexes plus the primary and deleted-record ones: three secondaries give
  // 5. The cap keeps a damaged count, which repair lets through, from inflating the budget.
  const int indexes = std::min<int>(header_.indexCount, kMaxSecondaryIndexes) + 2;
  cache_.SetBound(BudgetPages(indexes));
  cache_.SetByteBudget(BudgetBytes(indexes));
}

void TIndexFile::WriteHeader() {
  // Moved before encoding so the new value reaches the disk. An image prepared by
  // PendingPlainHeaderImage already carries counter + 1, so header_ must not change between that
  // call and this one.
  ++header_.changeCounter;
  // Encoded into the kept plain image, which NoteHeaderWritten then vouches
  // for; PendingPlainHeaderImage may have encoded it already.
  writtenHeaderKnown_ = false;
  if (!headerImagePending_) {
    writtenHeader_.resize(kIndexHeaderSize);
    EncodeIndexFileHeader(header_, writtenHeader_.data());
  }
#ifndef NDEBUG
  std::vector<uint8_t> again(kIndexHeaderSize);
  EncodeIndexFileHeader(header_, again.data());
  assert(again == writtenHeader_);
#endif
  headerImagePending_ = false;
  if (owner_->IsEncrypted()) {
    // Enciphers a copy, because writtenHeader_ must stay plain for NoteHeaderWritten and
    // KnownHeaderImage.
    std::vector<uint8_t> image(writtenHeader_);
    Encipher(image.data(), image.size());
    Seek(0, 0);
    Write(image.data(), kIndexHeaderSize);
    return;
  }
  Seek(0, 0);
  Write(writtenHeader_.data(), kIndexHeaderSize);
}

// Leaves slot 0 selected, whatever was selected before. With no primary key defined the count is 0
// and no tree is consulted.
void TIndexFile::CountRecords() {
  SelectIndex(0);
  header_.recordCount = header_.slots[0].keyLength == 0 ? 0 : Tree().KeyCount();
}

// The counter is the first four bytes of the header, so a change can be detected without reading
// the rest.
uint32_t TIndexFile::ReadChangeCounter() {
  uint8_t counter[4] = {};
  Seek(0, 0);
  Read(counter, 4);
  Decipher(counter, 4);
  return le::GetU32(counter);
}

void TIndexFile::CheckForChanges() {
  if (headerCurrent_) return;
  CheckForChanges(ReadChangeCounter());
}

void TIndexFile::CheckForChanges(uint32_t onDisk) {
  // Tests for a difference, not a larger value, so a counter that wrapped round to 0 is still
  // noticed.
  if (headerCurrent_ || onDisk == header_.changeCounter) return;
  // The header comes first, since the descriptor is loaded from it; the owner's cursor is reset
  // and re-found last, on the new state.
  ReadHeader();
  ClearPageCache();
  if (selected_ != kPhysicalOrder) LoadSelectedDescriptor();
  owner_->ResetCursor();
  owner_->ResyncCursor();
}

// Cuts the file back to its header and drops the tree roots and free lists, but keeps the index
// definitions. The header changes are in memory until WriteHeader runs.
void TIndexFile::EmptyFile() {
  Seek(kIndexHeaderSize, 0);
  Truncate();
  header_.version = kIndexFileVersion;
  header_.endOffset = kIndexHeaderSize;
  header_.recordCount = 0;
  headerValid_ = true;
  for (int s = 0; s <= header_.indexCount; ++s) {
    IndexDescriptor& d = header_.slots[s];
    d.rootPage = 0;
    d.freePageHead = 0;
    d.leafCompression = ChooseLeafCompression(d.fieldCount, d.fieldNumbers.data(), s == 0 || d.unique);
  }
  SetUpDeletedSlot(header_.slots[kDeletedSlot]);
  if (selected_ != kPhysicalOrder) LoadSelectedDescriptor();
  rangeFirst_ = rangeLast_ = 0;
  ordinal_ = 0;
  visibleCount_ = 0;
  bof_ = eof_ = true;
  curPage_ = 0;
}

void TIndexFile::ClearPageCache() {
  cache_.ClearPageCache();
  curPage_ = 0;
}

uint8_t TIndexFile::GetIndexFieldCount(int slot) const {
  CheckSlot(slot);
  return header_.slots[slot].fieldCount;
}

bool TIndexFile::IsIndexUnique(int slot) const {
  CheckSlot(slot);
  return header_.slots[slot].unique != 0;
}

std::array<uint16_t, kMaxIndexKeyFields> TIndexFile::GetIndexFields(int slot) const {
  CheckSlot(slot);
  return header_.slots[slot].fieldNumbers;
}

IndexDescriptor TIndexFile::GetIndexDescriptor(int slot) const {
  CheckSlot(slot);
  return header_.slots[slot];
}

// Takes over only the name and field numbers; key length, field count, flags and root page stay as
// they are.
void TIndexFile::SetIndexDescriptor(int slot, const IndexDescriptor& descriptor) {
  CheckSlot(slot);
  if (!exclusive_) Raise(ec::NeedsExclusive);
  IndexDescriptor& d = header_.slots[slot];
  d.name = descriptor.name.substr(0, kIndexNameMax);
  d.fieldNumbers = descriptor.fieldNumbers;
  if (slot == selected_) LoadSelectedDescriptor();
}

void TIndexFile::CheckKeyFields() const {
  for (int s = 0; s <= header_.indexCount; ++s) {
    const IndexDescriptor& d = header_.slots[s];
    // The second bound keeps a damaged fieldCount from running past the field array.
    for (int i = 0; i < d.fieldCount && i < kMaxIndexKeyFields; ++i) {
      if (!owner_->HasIndexField(d.fieldNumbers[i]))
        RaiseEngineError(ec::InvalidIndexField, fileName_, std::to_string(d.fieldNumbers[i]),
                         s == 0 ? "Primary" : d.name);
    }
  }
}

void TIndexFile::DropIndexDefinition(int slot) {
  // The primary index in slot 0 cannot be dropped this way.
  if (slot < 1 || slot > header_.indexCount) RaiseEngineError(ec::InvalidIndexName, fileName_);
  if (!exclusive_) Raise(ec::NeedsExclusive);
  // Closes the gap: dropping slot 2 of three moves slot 3 into 2, clears slot 3 and leaves a count
  // of 2.
  for (int s = slot; s < header_.indexCount; ++s) header_.slots[s] = header_.slots[s + 1];
  header_.slots[header_.indexCount] = IndexDescriptor{};
  --header_.indexCount;
  // Slots from the dropped one upward now mean something else, so such a selection falls back to
  // the primary index. The deleted-record slot does not move and stays selected.
  if (selected_ != kPhysicalOrder && selected_ >= slot && selected_ != kDeletedSlot) {
    selected_ = 0;
    LoadSelectedDescriptor();
  }
}

void TIndexFile::MendKeyDefinition(int slot, uint8_t fieldCount, uint16_t keyLength) {
  CheckSlot(slot);
  if (!exclusive_) Raise(ec::NeedsExclusive);
  header_.slots[slot].fieldCount = fieldCount;
  header_.slots[slot].keyLength = keyLength;
  if (slot == selected_) LoadSelectedDescriptor();
}

uint32_t TIndexFile::GetRootPageOffset() const {
  return selected_ == kPhysicalOrder ? 0 : header_.slots[selected_].rootPage;
}

// Needs a real slot in selected_; callers that may be in physical order test for it first.
void TIndexFile::LoadSelectedDescriptor() {
  const IndexDescriptor& d = header_.slots[selected_];
  selName_ = d.name;
  selKeyLength_ = d.keyLength;
  selDescending_ = d.descending == 1;
  selCaseInsensitive_ = d.caseInsensitive != 0;
  selUnique_ = d.unique != 0;
  selCompression_ = d.leafCompression != 0;
}

void TIndexFile::SelectIndex(uint8_t slot) {
  if (slot != kPhysicalOrder) CheckSlot(slot);
  // Selecting the same slot again does not refresh the sel copies; after editing a descriptor,
  // call LoadSelectedDescriptor.
  if (slot == selected_) return;
  selected_ = slot;
  if (slot == kPhysicalOrder) {
    bitmapMode_ = true;
    return;
  }
  LoadSelectedDescriptor();
}

// An empty or unknown name ends on the primary index without an error, so a caller that must know
// whether the name exists has to check the selection afterwards.
void TIndexFile::SelectIndexByName(const std::string& name) {
  if (selected_ != kPhysicalOrder && AnsiCompareText(name, selName_) == 0) return;
  selected_ = 0;
  LoadSelectedDescriptor();
  if (name.empty()) return;
  for (int s = 1; s <= header_.indexCount; ++s) {
    if (AnsiCompareText(header_.slots[s].name, name) == 0) {
      selected_ = static_cast<uint8_t>(s);
      LoadSelectedDescriptor();
      return;
    }
  }
}

IndexTree TIndexFile::Tree() {
  // Guards the array access below against a selection that is no slot.
  if (selected_ >= kIndexSlotCount) RaiseIndexError(ec::IndexPagesCorrupt);
  return IndexTree(cache_, selected_, header_.slots[selected_], header_.endOffset);
}

// All 0x00 and all 0xFF bytes are the lowest and highest values in byte order, so the unset bounds
// exclude nothing.
void TIndexFile::ResetRangeKeys() {
  rangeStart_.assign(kPageEntryBytes, 0x00);
  rangeEnd_.assign(kPageEntryBytes, 0xFF);
  startSet_ = endSet_ = false;
}
