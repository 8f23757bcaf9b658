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
#include <functional>
#include <string>
#include <vector>

#include "engine/file_handler.h"
#include "engine/index_descriptor.h"
#include "engine/index_owner.h"
#include "engine/index_tree.h"
#include "engine/page_cache.h"
#include "engine/record_bitmap.h"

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
  void CheckForChanges();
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
  PageCache& Cache() { return cache_; }
  void FlushPages() { cache_.FlushPages(); }
  void TrimPageCache() { cache_.TrimPageCache(); }
  void ClearPageCache();

  // --- locks ---
  void WriteLock();
  void WriteUnlock();
  void ReadLock();
  void ReadUnlock();

  // --- write scope ---
  void BeginWrite();
  void CommitWrite();
  void RollBackWrite();

  // --- key maintenance on the selected index ---
  bool KeyExists(const uint8_t* key);
  void CheckUniqueKey(const uint8_t* key);  // 9729 on the primary or a unique index
  void InsertKey(const uint8_t* key, uint32_t recordNumber);
  void UpdateKey(const uint8_t* oldKey, const uint8_t* newKey, uint32_t recordNumber);
  void DeleteKey(const uint8_t* key);  // 8708 when missing

  // --- cursor ---
  int32_t GetRecordCount();
  void First();
  void Last();
  void MoveBy(int32_t n);
  void GotoPosition(int32_t n);
  void ResyncPhysical();
  uint32_t GetRecordNumber();
  int32_t GetPosition() const;
  // The key under the cursor (copied), empty without a current entry.
  std::vector<uint8_t> GetCurrentKey();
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

  // --- visibility (the filter machinery sets these) ---
  void SetCallbackFilter(TRecordFilterFunc callback, void* userData, bool active);
  bool CallbackAccepts(uint32_t recordNumber);
  void SetBitmapMode(bool on) { bitmapMode_ = on; }
  bool BitmapMode() const { return bitmapMode_; }
  void SetHasFilters(bool value) { hasFilters_ = value; }
  RecordBitmap& CursorBitmap() { return cursorBitmap_; }
  void SetVisibleCount(uint32_t count) { visibleCount_ = count; }

 private:
  // PageStore
  void ReadPageImage(uint32_t offset, uint8_t* image) override;
  void WritePageImages(uint32_t offset, const uint8_t* images, int count) override;
  [[noreturn]] void RaiseIndexError(EngineErrorCode code) override;

  void CheckSlot(int slot) const;
  void LoadSelectedDescriptor();
  IndexTree Tree();
  void Decipher(uint8_t* buffer, size_t length) const;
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
  bool AboveRangeEnd(const uint8_t* key) const;
  bool BelowRangeStart(const uint8_t* key) const;
  // Descends from the root running seek on every page; the leaf reached
  // becomes the current page. False without a root.
  bool DescendTo(int32_t& ordinal, const std::function<void(TPage*, int32_t&)>& seek);
  void ClampToRange();
  bool PhysicalNext(uint32_t& record);
  bool PhysicalPrior(uint32_t& record);

  TIndexFileOwner* owner_;
  IndexFileHeader header_;
  IndexFileHeader snapshot_;
  bool headerCurrent_ = false;
  uint16_t readLockByte_ = 0;
  PageCache cache_{*this};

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
  void* callbackData_ = nullptr;
  bool callbackActive_ = false;
  RecordBitmap cursorBitmap_;
  uint32_t visibleCount_ = 0;
  std::vector<uint8_t> filterRecord_;
};
