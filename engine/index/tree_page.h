// TPage: one page of one index's B+-tree, live in the page cache: its
// entries in decoded form (the layout and the image codec are
// engine/format/index_page.h), its page cursor, and the dirty flag and pin
// count the cache goes by.
//
// Positions count from 1; the page cursor marks the entry a search found or
// an operation works on (0 = before the first entry). A page knows nothing of
// its cache or tree: the index tree moves entries between pages and fixes
// links, counts and parents; the page only keeps its own entries consistent.
// Keys compare as unsigned bytes over K, reversed for a descending index.
//
// Ownership: a page owns its entries; its watcher (nullptr: none) is
// borrowed and must outlive the watch (the page cache watches its own pages).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/index_page.h"
#include "engine/format/page_bytes.h"

class TPage;

// Told once before the first change to a watched page (the page cache keeps
// its before-image for a roll back).
class PageWatcher {
 public:
  virtual void BeforePageChange(TPage& page) = 0;
  // Told before a change of one subtree count only (the page stays watched:
  // a later change of any other kind still calls BeforePageChange).
  virtual void BeforeCountChange(TPage& page, int entry, uint32_t count) = 0;
  // Told before an entry is inserted at position entry by
  // InsertEntryAfterCursor (the page stays watched; removing that entry
  // undoes it).
  virtual void BeforeInsert(TPage& page, int entry) = 0;
  // Told before the entry at position entry is removed by
  // RemoveCurrentEntry (the page stays watched; putting that entry back
  // undoes it).
  virtual void BeforeRemove(TPage& page, int entry) = 0;

 protected:
  ~PageWatcher() = default;
};

class TPage {
 public:
  TPage(const PageFormat& format, uint32_t offset);

  // Empty leaf-less page: cursor 1, type 0, no entries, no links, clean.
  void Reset();

  uint32_t Offset() const { return offset_; }
  const PageFormat& Format() const { return format_; }
  uint16_t KeyLength() const { return format_.keyLength; }

  bool Dirty() const { return dirty_; }
  void MarkDirty() {
    WillChange();
    dirty_ = true;
  }
  void MarkClean() { dirty_ = false; }
  void Pin() { ++pinCount_; }
  void Unpin() { if (pinCount_ > 0) --pinCount_; }
  bool Pinned() const { return pinCount_ > 0; }

  // The next change first calls watcher (once); tag and serial are the
  // watcher's own (the slot and scope a cache watches for).
  void Watch(PageWatcher* watcher, int tag, uint32_t serial) {
    watcher_ = watcher;
    watchTag_ = tag;
    watchSerial_ = serial;
  }
  void Unwatch() { watcher_ = nullptr; }
  int WatchTag() const { return watchTag_; }
  uint32_t WatchSerial() const { return watchSerial_; }

  uint8_t PageType() const { return head_.type; }
  void SetPageType(uint8_t type);
  bool IsLeaf() const { return IsLeafPageType(head_.type); }
  bool IsRoot() const { return head_.type == kInternalRoot || head_.type == kLeafRoot; }
  bool Compressed() const { return IsLeaf() && format_.leafCompression; }
  uint32_t PrevPage() const { return head_.prev; }
  uint32_t NextPage() const { return head_.next; }
  void SetPrevPage(uint32_t offset);
  void SetNextPage(uint32_t offset);

  int Count() const { return head_.count; }
  // Resizes the entry list; new entries are zero.
  void SetCount(int n);
  int BytesUsed() const { return head_.bytesUsed; }
  // Bytes of entry storage in use and held.
  size_t StorageSize() const { return entries_.size(); }
  size_t StorageCapacity() const { return entries_.capacity(); }

  // Entries per page (0 for a compressed leaf, which is bounded by bytes).
  int Capacity() const;
  // More entries (or encoded bytes) than the page holds.
  bool Overflows() const;

  // Page cursor, 1-based.
  int Cursor() const { return cursor_; }
  void SetCursor(int position) { cursor_ = position; }

  // Entry i (1..Count).
  const uint8_t* KeyAt(int i) const { return Entry(i); }
  uint32_t ValueAt(int i) const;
  uint32_t KeyCountAt(int i) const;  // subtree count; 1 on a leaf
  void SetKeyAt(int i, const uint8_t* key);
  void SetValueAt(int i, uint32_t value);
  void SetKeyCountAt(int i, uint32_t count);
  // Puts back a count as it was, telling no watcher (a roll back).
  void RestoreKeyCountAt(int i, uint32_t count);
  uint16_t PrefixAt(int i) const;

  // Keys under the page: the sum of subtree counts, or the entry count.
  uint32_t TotalKeyCount() const;

  // Inserts key as entry cursor + 1 and moves the cursor onto it.
  void InsertKeyAfterCursor(const uint8_t* key);
  // The same with the entry's value and (internal pages) subtree count; a
  // watcher is told only where the entry goes.
  void InsertEntryAfterCursor(const uint8_t* key, uint32_t value, uint32_t count);
  // Removes the entry at the cursor; the cursor is clamped to the count. A
  // watcher is told only which entry goes.
  void RemoveCurrentEntry();

  // Moves entries between pages (links are the caller's): appends count
  // entries of source from position from; the source keeps them.
  void AppendEntries(const TPage& source, int from, int count);
  void PrependEntries(const TPage& source, int from, int count);
  void DropFirst(int count);
  void DropLast(int count);

  // Encoded size of the entries of a compressed leaf: K + 6 for the first,
  // K - prefix + 6 for each further one.
  int ComputeBytesUsed();
  // Leading bytes two keys share (K when equal).
  int CommonPrefixLength(const uint8_t* a, const uint8_t* b) const;
  int Compare(const uint8_t* a, const uint8_t* b, int length) const;

  // The 4096-byte image (EncodeIndexPage); false (nothing written) when the
  // entries do not fit. Clears the dirty flag on success.
  [[nodiscard]] bool SaveToDiskImage(uint8_t* image) {
    if (!EncodeImage(image)) return false;
    dirty_ = false;
    return true;
  }
  // The same image, leaving the dirty flag alone.
  [[nodiscard]] bool EncodeImage(uint8_t* image) const {
    return EncodeIndexPage(format_, head_, entries_.data(), image);
  }
  // Decodes an image (DecodeIndexPage, with its checks); false when it is
  // not a well-formed page of this index, and the page is then to be
  // discarded. Page cursor 1, clean.
  [[nodiscard]] bool LoadFromDiskImage(const uint8_t* image, uint32_t endOffset, bool checkOrder = true,
                                       bool checkEncoding = true) {
    const DecodedIndexPage found =
        DecodeIndexPage(format_, image, endOffset, {checkOrder, checkEncoding}, head_, entries_);
    if (!found.ok) return false;
    countSum_ = found.countSum;
    encodesAsLoaded_ = found.encodesAsLoaded;
    cursor_ = 1;
    dirty_ = false;
    return true;
  }
  // After a successful load with checkEncoding: SaveToDiskImage would give
  // back exactly the image read.
  bool EncodesAsLoaded() const { return encodesAsLoaded_; }

  // Binary searches over K bytes (FindPartial over n), result in the cursor:
  // the equal entry, else the last entry below the key, else 1. True on a
  // leaf holding the key.
  bool FindExact(const uint8_t* key);
  bool FindPartial(const uint8_t* key, int n);
  void FindDeletePosition(const uint8_t* key);
  // The last entry not above the key, or 0 when the key is below every entry.
  void FindInsertPosition(const uint8_t* key);

  // Searches that keep an ordinal: on entry, ordinal is that of the first key
  // under this page; on exit that of the first key under the chosen child, or
  // on a leaf that of the entry at the cursor.
  bool SeekKey(const uint8_t* key, int32_t& ordinal, bool nearest);
  bool SeekKeyInRange(const uint8_t* key, const uint8_t* endKey, bool endSet, int32_t& ordinal,
                      bool nearest);
  void SeekFirst(int32_t& ordinal);
  void SeekLast(int32_t& ordinal);
  void SeekAtOrAfter(int32_t& ordinal, const uint8_t* key);
  void SeekAtOrBefore(int32_t& ordinal, const uint8_t* key);

  // Entries from the cursor whose record numbers follow each other (+1 each
  // for direction 1, -1 otherwise), up to n; at least 1 when n >= 1.
  int CountConsecutive(int n, int direction) const;

 private:
  int EntrySize() const { return DecodedEntrySize(format_, head_.type); }
  // Appends count entries of source from position from at position at,
  // converting when the two pages' entries differ in size.
  void CopyEntriesIn(int at, const TPage& source, int from, int count);
  uint8_t* Entry(int i) { return entries_.data() + static_cast<size_t>(i - 1) * EntrySize(); }
  const uint8_t* Entry(int i) const {
    return entries_.data() + static_cast<size_t>(i - 1) * EntrySize();
  }
  void WillChange() {
    if (!watcher_) return;
    PageWatcher* watcher = watcher_;
    watcher_ = nullptr;
    watcher->BeforePageChange(*this);
  }
  void InsertKeyAt(int at, const uint8_t* key);  // no watcher told
  void SetPrefixAt(int i, uint16_t prefix);
  int EncodedSize(int i) const;  // of entry i in a compressed leaf
  void RefreshPrefix(int i);     // recomputes entry i's prefix, keeping bytes used
  // First entry for which cmp(entry, key, n) > 0 (strict) or >= 0, 1-based.
  int UpperBound(const uint8_t* key, int n) const;
  int LowerBound(const uint8_t* key, int n) const;
  template <bool kUpper>
  int Bound(const uint8_t* key, int n) const;
  int32_t SumCountsBefore(int i) const;
  uint32_t SumCounts(int from, int to) const;  // subtree counts of entries from..to
  void RecountSum();
  void InternalChoose(const uint8_t* key, int32_t& ordinal);

  PageFormat format_;
  uint32_t offset_;
  int pinCount_ = 0;
  int cursor_ = 1;
  IndexPageHead head_;  // type, count, links, bytes used
  bool encodesAsLoaded_ = false;
  bool dirty_ = false;
  uint32_t countSum_ = 0;  // sum of the subtree counts (internal pages)
  PageBytes entries_;
  PageWatcher* watcher_ = nullptr;
  int watchTag_ = 0;
  uint32_t watchSerial_ = 0;
};
