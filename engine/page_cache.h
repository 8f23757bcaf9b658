// The index file's page cache: one most-recently-used list of TPage objects
// per descriptor slot, a bound per list (31 pages), eviction of clean
// unpinned pages only, and a flush that writes the dirty pages in offset order
// with one write per run of adjacent pages.
//
// A write scope groups the key operations and header changes of one record
// write. Inside it nothing is flushed to make room (a list may grow past its
// bound), and every page fetched or appended is remembered with its
// before-image; RollBackScope puts the before-images back (marked dirty, so the
// next flush overwrites whatever reached the disk) and drops appended pages.
//
// Ownership: the cache owns its pages; a TPage* stays valid while the page is
// pinned, or until the next cache call otherwise. The store is not owned.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/engine_error_code.h"
#include "engine/index_descriptor.h"
#include "engine/index_page.h"

// Where the pages live. Images passed here are plain (any cipher is the
// store's business).
class PageStore {
 public:
  virtual ~PageStore() = default;
  virtual void ReadPageImage(uint32_t offset, uint8_t* image) = 0;
  // Writes count consecutive 4096-byte images at offset in one write.
  virtual void WritePageImages(uint32_t offset, const uint8_t* images, int count) = 0;
  // Raises code naming the index file (and the selected index where it matters).
  [[noreturn]] virtual void RaiseIndexError(EngineErrorCode code) = 0;
};

class PageCache {
 public:
  static constexpr int kDefaultBound = 31;

  explicit PageCache(PageStore& store) : store_(store) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  PageStore& Store() { return store_; }

  // Pages kept per list before eviction (tests lower it).
  void SetBound(int pages) { bound_ = pages < 1 ? 1 : pages; }
  int Bound() const { return bound_; }

  // The page of slot at offset, read when not cached; 8965 for an offset that
  // is not a page boundary below endOffset or an image that is not a page of
  // this index.
  TPage* GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset);
  // A new, empty, clean page at offset (the file's end), at the front of the list.
  TPage* AppendPage(int slot, uint32_t offset, const PageFormat& format);
  // The cached page at offset, or nullptr; touches nothing.
  TPage* Find(int slot, uint32_t offset) const;

  // Writes every dirty unpinned page of every slot. On a failed write the
  // pages not written stay dirty.
  void FlushPages();
  // Offsets of the pages FlushPages would write.
  std::vector<uint32_t> DirtyOffsets() const;
  // Frees clean unpinned pages from the back until each list is within its bound.
  void TrimPageCache();
  // Frees every page without writing it; ends any write scope.
  void ClearPageCache();
  int CachedPages(int slot) const { return static_cast<int>(lists_[slot].size()); }

  void BeginScope();
  void CommitScope();
  void RollBackScope();
  bool InScope() const { return scopeDepth_ > 0; }

 private:
  using List = std::vector<std::unique_ptr<TPage>>;  // front = most recently used
  struct Key {
    int slot;
    uint32_t offset;
    bool operator<(const Key& o) const { return slot != o.slot ? slot < o.slot : offset < o.offset; }
  };
  void MakeRoom(int slot);
  bool EvictOne(int slot);
  void Remember(int slot, const TPage& page, bool appended);
  void Remove(int slot, uint32_t offset);

  PageStore& store_;
  int bound_ = kDefaultBound;
  std::array<List, kIndexSlotCount> lists_;
  int scopeDepth_ = 0;
  std::map<Key, std::unique_ptr<TPage>> before_;  // nullptr: appended in the scope
};

// Pins a page for the life of the guard.
class PinGuard {
 public:
  PinGuard() = default;
  explicit PinGuard(TPage* page) : page_(page) { if (page_) page_->Pin(); }
  ~PinGuard() { if (page_) page_->Unpin(); }
  PinGuard(PinGuard&& o) noexcept : page_(o.page_) { o.page_ = nullptr; }
  PinGuard& operator=(PinGuard&& o) noexcept {
    if (this != &o) {
      if (page_) page_->Unpin();
      page_ = o.page_;
      o.page_ = nullptr;
    }
    return *this;
  }
  PinGuard(const PinGuard&) = delete;
  PinGuard& operator=(const PinGuard&) = delete;

 private:
  TPage* page_ = nullptr;
};
