// TIndexFile: a table's ".IDX" file: up to 32 B+-trees of 4096-byte pages
// (primary index in slot 0, secondary indexes in 1..30, "Sys Deleted" in 31),
// described by the 4096-byte header, with per-slot page caches, the
// index-file locks, key maintenance, the index cursor, key search and ranges.
//
// Ownership: owned by its table's data file, which it reaches only through
// TIndexFileOwner (borrowed). The header image is kept decoded; it reaches the
// disk through WriteHeader (the data file's flush), the pages through
// FlushPages. Pages are enciphered on disk for an encrypted table and always
// plain in memory.
//
// Trust: a header and every page read from disk are checked before use; a
// damaged file raises 8965 (or 12035 for another version) naming the ".IDX"
// and nothing is written. Repair opens without these checks and rebuilds.
//
// Write scope: BeginWrite .. CommitWrite / RollBackWrite group the key
// operations and header changes of one record write; a roll back restores the
// pages and the header as they were at BeginWrite.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file_handler.h"
#include "engine/region_locks.h"
#include "engine/table/filter.h"
#include "engine/table/filter_handle.h"
#include "engine/format/index_descriptor.h"
#include "engine/index/index_owner.h"
#include "engine/index/index_tree.h"
#include "engine/index/page_cache.h"
#include "engine/table/record_bitmap.h"

inline constexpr uint8_t kPhysicalOrder = 255;  // the "slot" of physical record order

// The callback filter: false hides the record.
using TRecordFilterFunc = bool (*)(void* userData, const uint8_t* record, int32_t physicalRecordNumber);

class TIndexFile : public TFileHandler, private PageStore {
 public:
  explicit TIndexFile(TIndexFileOwner* owner);
  ~TIndexFile() override;

  // --- file ---
  std::string GetFullFileName(const std::string& name) const override;
  void Open() override;
  void Close() override;
  void CreateFile() override;

  // --- header ---
  void ReadHeader();
  void WriteHeader();
  void CountRecords();  // the record count := keys of the primary index
  void EmptyFile();
  // The change counter as the file holds it now: one read, the header is not.
  uint32_t ReadChangeCounter();
  uint32_t GetChangeCounter() const { return header_.changeCounter; }
  void CheckForChanges();
  // The same, with the counter already read under the lock held since.
  void CheckForChanges(uint32_t onDisk);
  bool HeaderCurrent() const { return headerCurrent_; }
  void SetHeaderCurrent(bool value) { headerCurrent_ = value; }
  const IndexFileHeader& Header() const { return header_; }
  uint8_t GetIndexCount() const { return header_.indexCount; }
  uint8_t GetIndexFieldCount(int slot) const;
  bool IsIndexUnique(int slot) const;
  std::array<uint16_t, kMaxIndexKeyFields> GetIndexFields(int slot) const;
  IndexDescriptor GetIndexDescriptor(int slot) const;
  // Name (cut to 30) and key field numbers only; exclusive files (10253).
  void SetIndexDescriptor(int slot, const IndexDescriptor& descriptor);
  uint32_t GetEndOffset() const { return header_.endOffset; }

  // --- repair (exclusive files opened for repair) ---
  // Whether the file as read holds together: a valid header, every page up
  // to the end offset present, every tree readable with exact subtree
  // counts, every index as many keys as the primary one and the header's
  // record count. Reads every page of every tree; other errors than 8965 pass.
  bool FileSound();
  // Sets a descriptor's key field count and key length (its trees are to be
  // rebuilt). Requires: the file is exclusive.
  void MendKeyDefinition(int slot, uint8_t fieldCount, uint16_t keyLength);
  // Removes secondary index slot; the later ones move down a place (every
  // tree is to be rebuilt). Requires: the file is exclusive.
  void DropIndexDefinition(int slot);

  // --- selection ---
  void SelectIndex(uint8_t slot);
  void SelectIndexByName(const std::string& name);
  uint8_t SelectedSlot() const { return selected_; }
  const std::string& SelectedName() const { return selName_; }
  uint16_t KeyLength() const { return selKeyLength_; }
  bool SelectedDescending() const { return selDescending_; }
  bool SelectedUnique() const { return selUnique_; }
  bool SelectedCaseInsensitive() const { return selCaseInsensitive_; }
  bool SelectedCompressed() const { return selCompression_; }
  uint32_t GetRootPageOffset() const;

  // --- definitions (header image only; exclusive files) ---
  void DefinePrimaryIndex(uint16_t keyLength, uint8_t fieldCount, bool descending,
                          bool caseInsensitive, bool unique, const uint16_t* fieldNumbers,
                          const uint8_t* descendingFlags);
  void AddIndex(const std::string& name, uint16_t keyLength, uint8_t fieldCount, bool descending,
                bool caseInsensitive, bool unique, const uint16_t* fieldNumbers,
                const uint8_t* descendingFlags);
  uint8_t ChooseLeafCompression(uint8_t fieldCount, const uint16_t* fieldNumbers, bool unique) const;

  // --- page cache ---
  // The page budget, set here for every index file at each header read: 31
  // pages for each index of the file (the primary, the secondaries and "Sys
  // Deleted"), shared by them all, so that the index in use takes the room
  // the others leave; held as bytes too, that many page images, so that
  // pages decoded smaller than an image fit more of them.
  static constexpr int kPagesPerIndex = 31;
  static int BudgetPages(int indexes) { return kPagesPerIndex * indexes; }
  static size_t BudgetBytes(int indexes) { return static_cast<size_t>(BudgetPages(indexes)) * kIndexPageSize; }
  PageCache& Cache() { return cache_; }
  void FlushPages() { cache_.FlushPages(); }
  void TrimPageCache() { cache_.TrimPageCache(); }
  void ClearPageCache();

  // --- locks ---
  // A lock whose unlock failed stays this handle's and is noted as held: the
  // next lock routine takes it over (same kind) or releases it first (the
  // other kind), so the routines never wait on a range they hold themselves.
  void WriteLock();
  void WriteUnlock();
  void ReadLock();
  void ReadUnlock();
  bool WriteLockHeld() const { return locks_.WriteLockHeld(); }
  bool ReadLockHeld() const { return locks_.ReadLockHeld(); }

  // --- write scope ---
  void BeginWrite();
  void CommitWrite();
  void RollBackWrite();

  // --- before-images known without reading (index_file_locks.cpp) ---
  // The disk image (enciphered as stored) of the dirty page at offset as the
  // write scope found it; false when not known (appended tells a page
  // appended in the scope).
  bool KnownPageImage(uint32_t offset, uint8_t* image, bool& appended);
  // The disk image FlushPages is about to write at offset, when it is the
  // plain one (not enciphered), or nullptr; FlushPages writes that image
  // (see PageCache::PendingImage).
  const uint8_t* PendingPlainImage(uint32_t offset);
  // The plain header image the next WriteHeader writes (the header with its
  // change counter moved on), encoded now and kept: that WriteHeader writes
  // it as it is. nullptr for an enciphered file.
  // Requires: the header does not change before that WriteHeader (or
  // DropPendingHeaderImage).
  const uint8_t* PendingPlainHeaderImage();
  void DropPendingHeaderImage() { headerImagePending_ = false; }
  // Notes that WriteHeader has just put the header image on disk.
  void NoteHeaderWritten();
  void ForgetHeaderImage() {
    writtenHeaderKnown_ = false;
    headerImagePending_ = false;
  }
  // The header's disk image when the file still holds what this handle
  // wrote last: the header image was not read again since and carries the
  // change counter written.
  bool KnownHeaderImage(uint8_t* image) const;

  // --- key maintenance on the selected index ---
  bool KeyExists(const uint8_t* key);
  void CheckUniqueKey(const uint8_t* key);  // 9729 on the primary or a unique index
  void InsertKey(const uint8_t* key, uint32_t recordNumber);
  void UpdateKey(const uint8_t* oldKey, const uint8_t* newKey, uint32_t recordNumber);
  void DeleteKey(const uint8_t* key);  // 8708 when missing
  // The tree work of the three above, on the selected index's tree.
  void InsertKeyIntoTree(const uint8_t* key, uint32_t recordNumber);
  void RemoveKeyFromTree(const uint8_t* key);

  // --- cursor ---
  int32_t GetRecordCount();
  void First();
  void Last();
  void MoveBy(int32_t n);
  void GotoPosition(int32_t n);
  void ResyncPhysical();
  // Physical order: the record ResyncPhysical starts from (a bookmark).
  void SetPhysicalPosition(uint32_t recordNumber) { physical_ = recordNumber; }
  uint32_t GetRecordNumber();
  int32_t GetPosition() const;
  // The key under the cursor (copied), empty without a current entry.
  std::vector<uint8_t> GetCurrentKey();
  // The first length bytes (at most the key's) of the key under the cursor
  // equal key's; false without a current entry or for length < 1.
  bool CurrentKeyStartsWith(const uint8_t* key, int length);
  int CountSequentialRecords(int n, int direction);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  int32_t Ordinal() const { return ordinal_; }

  // --- search and ranges ---
  bool FindKey(const uint8_t* key, bool nearest, bool keepCrack = false);
  bool FindPartialKey(const uint8_t* key, int n);
  void SetRangeStart(const uint8_t* key);
  void SetRangeEnd(const uint8_t* key);
  void SetRangeActive();
  void ResetRange();
  void ApplyRange();
  bool RangeActive() const { return rangeActive_; }
  int32_t RangeFirst() const { return rangeFirst_; }
  int32_t RangeLast() const { return rangeLast_; }
  static void FillKeyLow(uint8_t* key, int from, int length);
  static void FillKeyHigh(uint8_t* key, int from, int length);
  static void IncrementKey(uint8_t* key, int length);
  static void DecrementKey(uint8_t* key, int length);
  // The range bounds as set (4083 bytes each); an unset bound is open.
  const uint8_t* RangeStartKey() const { return rangeStart_.data(); }
  const uint8_t* RangeEndKey() const { return rangeEnd_.data(); }
  bool RangeStartSet() const { return startSet_; }
  bool RangeEndSet() const { return endSet_; }

  // --- visibility (the filter machinery sets these) ---
  void SetCallbackFilter(TRecordFilterFunc callback, void* userData, bool active);
  bool CallbackAccepts(uint32_t recordNumber);
  void SetBitmapMode(bool on) { bitmapMode_ = on; }
  bool BitmapMode() const { return bitmapMode_; }
  void SetHasFilters(bool value) { hasFilters_ = value; }
  RecordBitmap& CursorBitmap() { return cursorBitmap_; }
  void SetVisibleCount(uint32_t count) { visibleCount_ = count; }

  // --- cursor filters (index_file_filters.cpp) ---
  // A filter's handle names its TFilter; the callback filter has one handle
  // of its own; an empty handle stands for every filter. Results are
  // status codes: 0, 10050 for a handle the cursor does not hold, 10051 for
  // nothing to filter by (or a malformed blob, a tree nested deeper than
  // MaxExpressionDepth or naming a field the table lacks). Only the blob's
  // field lookup raises (9985).
  //
  // With a blob (blobSize bytes) or a tree: a new inactive filter, appended;
  // the blob wins when both are given and its tree is the filter's own. A
  // tree is moved from only when the filter is made; a refused one stays
  // the caller's. With neither: the callback (inactive) replaces any
  // earlier one.
  [[nodiscard]] EngineErrorCode AddFilter(void* callbackData, const uint8_t* blob, size_t blobSize,
                                          ExpressionPtr&& tree, TRecordFilterFunc callback,
                                          bool cumulative, TFilterHandle& handle);
  // Replaces the condition of an active filter of the list (tree moved from
  // only when taken).
  [[nodiscard]] EngineErrorCode UpdateFilter(const uint8_t* blob, size_t blobSize, ExpressionPtr&& tree,
                                             TFilterHandle handle);
  [[nodiscard]] EngineErrorCode DropFilter(TFilterHandle handle);
  void DropAllFilters();
  [[nodiscard]] EngineErrorCode ActivateFilter(TFilterHandle handle);    // empty: every filter of the list
  [[nodiscard]] EngineErrorCode DeactivateFilter(TFilterHandle handle);  // empty: every filter of the list
  [[nodiscard]] EngineErrorCode SetFilterActive(TFilterHandle handle, bool active);
  // Bitmap mode while a filter is active or in physical order; else no bitmaps.
  void UpdateFilterState();
  // Range and not-deleted bitmaps, then every active filter evaluated.
  void PrepareFilters();
  // Re-evaluates one active filter (a cumulative one from the results of the
  // active filters before it).
  [[nodiscard]] EngineErrorCode EvaluateFilter(TFilterHandle handle);
  // Cursor bitmap := start bitmap AND every active filter; the visible count.
  // A filter whose bitmap is missing or of another size is evaluated first.
  void CombineFilters();
  void BuildRangeBitmap();
  void BuildNotDeletedBitmap();
  uint8_t GetFilterCount() const;
  TFilter* GetFilter(int index) const;  // null outside the list
  TRecordFilterFunc GetFilterCallback() const { return callback_; }
  void* GetFilterCallbackData() const { return callbackData_; }
  bool FilterCallbackActive() const { return callbackActive_; }
  bool IsRecordInBitmap(uint32_t recordNumber) const;
  int32_t BitmapSize() const { return bitmapSize_; }
  uint32_t VisibleCount() const { return visibleCount_; }
  const RecordBitmap& RangeBitmap() const { return rangeBitmap_; }
  const RecordBitmap& NotDeletedBitmap() const { return notDeletedBitmap_; }
  void FreeCursorBitmap() { cursorBitmap_.Free(); }
  void FreeRangeBitmap() { rangeBitmap_.Free(); }
  void FreeNotDeletedBitmap() { notDeletedBitmap_.Free(); }
  // The start of every evaluation: not deleted, and in the range when one is
  // in effect. size is BitmapSize().
  void BuildStartBitmap(RecordBitmap& start);
  // Record recordNumber has just been appended (a new physical record, not
  // deleted) and nothing else changed since the bitmaps were last combined:
  // in physical order without a range or an active filter, on a table
  // without deleted records, the cursor and not-deleted bitmaps and the
  // visible count become what PrepareFilters and CombineFilters would make
  // now, byte for byte, in a few steps whatever the table's size. False,
  // nothing changed, wherever a rebuild is needed.
  [[nodiscard]] bool AppendToBitmaps(uint32_t recordNumber);
  // The cursor bitmap is there exactly when bitmap mode is on, sized for
  // the table's physical records as they are now.
  bool CursorBitmapFitsTable() const;
  // Bytes of the range, not-deleted and cursor bitmaps that building,
  // copying, counting and patching have gone over since the index file was
  // made (a measure for tests).
  uint64_t BitmapBytesTouched() const { return bitmapBytesTouched_; }

  // --- the optimiser's index access (index_file_filters.cpp) ---
  // Selects the first index (primary, then secondaries) whose first key field
  // is fieldNumber and, for a text field, whose case flag is caseInsensitive
  // (any when anyCase). Indexes whose first field is stored inverted are not
  // used. False, selection unchanged, when none serves.
  bool SelectIndexForField(uint16_t fieldNumber, bool caseInsensitive, bool anyCase);
  // Clears bitmap, then marks the records whose keys lie from low to high in
  // the selected index's order (nothing when low sorts after high).
  void MarkKeyRange(const uint8_t* low, const uint8_t* high, int32_t size, uint8_t* bitmap);
  // Keys from low to high in index order; 0 when low sorts after high.
  int32_t CountKeyRange(const uint8_t* low, const uint8_t* high);
  // The same with open (null) or exclusive bounds, in index order.
  void MarkKeys(const uint8_t* low, bool lowExclusive, const uint8_t* high, bool highExclusive,
                int32_t size, uint8_t* bitmap);
  int32_t CountKeys(const uint8_t* low, bool lowExclusive, const uint8_t* high, bool highExclusive);
  // Clears the bit of every record of bitmap that fails node.
  void EvaluateRecords(uint8_t* bitmap, int32_t size, const ExpressionNode& node);
  // Reads column from record for the evaluator.
  void FilterColumnValue(const uint8_t* record, const ExpressionNode& column, ExpressionValue& out);
  TIndexFileOwner& Table() const { return *owner_; }
  uint32_t TableRecordCount() const { return header_.recordCount; }

 private:
  // PageStore
  void ReadPageImage(uint32_t offset, uint8_t* image) override;
  void WritePageImages(uint32_t offset, const uint8_t* images, int count) override;
  [[noreturn]] void RaiseIndexError(EngineErrorCode code) override;
  // Hands the image, enciphered as stored, to an exclusive file's journal.
  void KeepCleanImage(uint32_t offset, const uint8_t* image) override;

  void CheckSlot(int slot) const;
  // 10023 for a key field that the table does not have.
  void CheckKeyFields() const;
  // One tree of FileSound; keys receives its key total.
  bool TreeSound(int slot, uint32_t& keys);
  void LoadSelectedDescriptor();
  // Sizes the page cache to the budget of the indexes the header names.
  void SizePageCache();
  IndexTree Tree();
  // The table cipher over one run (a page, the header, a change counter)
  // in place; nothing for a table that is not encrypted.
  void Decipher(uint8_t* buffer, size_t length) const {
    if (owner_->IsEncrypted()) ApplyCipher(buffer, length);
  }
  void Encipher(uint8_t* buffer, size_t length) const {
    if (owner_->IsEncrypted()) ApplyCipher(buffer, length);
  }
  // The cipher is its own inverse.
  void ApplyCipher(uint8_t* buffer, size_t length) const;
  void ResetRangeKeys();

  // cursor helpers (index_file_cursor.cpp)
  struct Pos {
    uint32_t page = 0;
    int entry = 0;
    int32_t ordinal = 0;
  };
  bool Visible(uint32_t recordNumber);
  TPage* CurrentPage();
  void EmptyCursor();
  bool StepForward();   // next entry or next leaf; false at the chain end
  bool StepBack();
  bool ScanForward();   // to a visible entry, the current one included
  bool ScanBack();
  // First (last false) or Last: the cursor on the first or last visible entry
  // of the selection and its range, or an empty cursor.
  void GoToEnd(bool last);
  bool AboveRangeEnd(const uint8_t* key) const;
  bool BelowRangeStart(const uint8_t* key) const;
  // Descends from the root running seek(page, ordinal) on every page; the
  // leaf reached becomes the current page. False without a root.
  template <typename SeekFn>
  bool Descend(int32_t& ordinal, SeekFn&& seek);
  void ClampToRange();
  bool PhysicalNext(uint32_t& record);
  bool PhysicalPrior(uint32_t& record);

  TIndexFileOwner* owner_;
  IndexFileHeader header_;
  IndexFileHeader snapshot_;
  bool headerCurrent_ = false;
  bool headerValid_ = true;  // the header last read passed its checks
  TRegionLocks locks_{*this};
  PageCache cache_{*this};
  // The plain header image last encoded by WriteHeader; on disk as well
  // while writtenHeaderKnown_ (NoteHeaderWritten).
  std::vector<uint8_t> writtenHeader_;
  std::vector<uint8_t> cleanImage_;  // KeepCleanImage's stored bytes
  bool writtenHeaderKnown_ = false;
  bool headerImagePending_ = false;  // writtenHeader_ is the next WriteHeader's

  uint8_t selected_ = 0;
  std::string selName_;
  uint16_t selKeyLength_ = 0;
  bool selDescending_ = false, selUnique_ = false, selCaseInsensitive_ = false,
       selCompression_ = false;

  // cursor: the leaf page (offset) and entry under it
  int32_t ordinal_ = 0;
  uint32_t curPage_ = 0;
  int curEntry_ = 0;
  uint32_t physical_ = 1;
  bool bof_ = false, eof_ = false;

  // range; an unset bound is open
  std::vector<uint8_t> rangeStart_, rangeEnd_;
  bool startSet_ = false, endSet_ = false;
  bool rangeActive_ = false;
  int32_t rangeFirst_ = 0, rangeLast_ = 0;

  // visibility
  bool bitmapMode_ = false;
  bool hasFilters_ = false;
  TRecordFilterFunc callback_ = nullptr;
  TFilterHandle CallbackHandle() const { return TFilterHandle::Of(&callback_); }
  // The list's filter named by handle; filters_.end() when none.
  std::vector<std::unique_ptr<TFilter, TFilterDeleter>>::iterator ListedFilter(TFilterHandle handle);
  void* callbackData_ = nullptr;
  bool callbackActive_ = false;
  RecordBitmap cursorBitmap_;
  uint32_t visibleCount_ = 0;
  std::vector<uint8_t> filterRecord_;

  // cursor filters
  // The cursor on the first key at or after bound (after it when exclusive;
  // null: the first key) in index order, or on the last key at or before it;
  // false when there is none. The ordinal follows.
  bool SeekFirstFrom(const uint8_t* bound, bool exclusive);
  bool SeekLastFrom(const uint8_t* bound, bool exclusive);
  bool SeekFrom(const uint8_t* bound, bool exclusive, bool last);
  std::vector<std::unique_ptr<TFilter, TFilterDeleter>> filters_;
  RecordBitmap rangeBitmap_;
  RecordBitmap notDeletedBitmap_;
  int32_t bitmapSize_ = 0;
  // What the not-deleted bitmap was built for: the physical record count and
  // the deleted records counted.
  struct NotDeletedBasis {
    uint32_t physical = 0;
    int32_t deleted = 0;
  } notDeletedBasis_;
  // What the cursor bitmap and visible count were last combined for; known
  // only when they were combined from the not-deleted bitmap alone, built
  // for the same count.
  struct CombinedBasis {
    bool known = false;
    uint32_t physical = 0;
    uint32_t records = 0;  // the header's record count
  } combinedBasis_;
  uint64_t bitmapBytesTouched_ = 0;
  bool AnyActiveFilter() const;
};

template <typename SeekFn>
bool TIndexFile::Descend(int32_t& ordinal, SeekFn&& seek) {
  IndexTree tree = Tree();
  if (tree.Root() == 0) return false;
  ordinal = 1;
  TPage* page = tree.GetReachedPage(tree.Root());
  for (int32_t depth = 0;; ++depth) {
    if (depth > tree.PageLimit() || page->IsRoot() != (depth == 0)) tree.Raise(ec::IndexPagesCorrupt);
    seek(page, ordinal);
    if (page->IsLeaf()) {
      curPage_ = page->Offset();
      curEntry_ = page->Cursor();
      return true;
    }
    page = tree.GetChildPage(*page, page->Cursor());
  }
}
