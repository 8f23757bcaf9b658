// The index file's page cache: the TPage objects of every index of the file
// in one most-recently-used list, within the budget its owner sets; eviction
// of unpinned pages (page_list.h says which leave first; a dirty one is
// written on its way out); and a flush that writes the dirty pages in offset
// order with one write per run of adjacent pages.
//
// It puts together four collaborators that own their state: the list with
// its charges and its choice of pages to leave (PageList), the undo of a
// write scope (ScopeUndo), what is known of the disk's images (DiskImages)
// and the spare pages whose storage is used again (SparePages).
//
// A write scope groups the key operations and header changes of one record
// write. Inside it nothing is flushed to make room (the cache may grow past
// its budget by the pages the scope changed and, at most half the budget,
// the clean pages used lately). RollBackScope puts pages, counts and entries
// back (marked dirty, so the next flush overwrites whatever reached the
// disk) and drops appended pages; the end of the outermost scope brings the
// cache back within its budget, writing the dirty pages that must leave when
// evicting clean ones is not enough.
//
// Invariants:
// 1. A page whose undo in the current scope names its entries rather than a
//    copy of it is held (PageList::Hold): it stays cached until the scope
//    ends.
// 2. Spare pages and the scope's copies are never listed; a page leaves the
//    spares overwritten whole, its watch with it.
//
// Ownership: the cache owns its pages; a TPage* stays valid while the page
// is pinned, or until the next cache call otherwise. The store is not owned
// and must outlive the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_error_code.h"
#include "engine/format/page_bytes.h"
#include "engine/index/disk_images.h"
#include "engine/index/page_list.h"
#include "engine/index/scope_undo.h"
#include "engine/index/spare_pages.h"
#include "engine/index/tree_page.h"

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
  // The plain image at offset, exactly as read from the file, of a page
  // about to change for the first time since: a journal may keep it now
  // rather than read it back before the page is written. Only a sole
  // writer's cache hands them over.
  virtual void KeepCleanImage(uint32_t /*offset*/, const uint8_t* /*image*/) {}
};

class PageCache : private PageWatcher, private UndoTarget {
 public:
  // The bound of a cache its owner has not sized (SetBound).
  static constexpr int kUnsizedBound = 31;

  explicit PageCache(PageStore& store) : store_(store) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  PageStore& Store() { return store_; }

  // On while this process is the file's only writer (an exclusive open);
  // see DiskImages.
  void SetSoleWriter(bool on) { images_.SetSoleWriter(on); }

  // Pages kept, of all slots together, before eviction.
  void SetBound(int pages) { list_.SetBound(pages); }
  int Bound() const { return list_.Bound(); }
  // Bytes the cached pages may take (their entry storage and bookkeeping);
  // see PageList. 0 (the default): pages count by the bound alone.
  void SetByteBudget(size_t bytes) { list_.SetByteBudget(bytes); }
  // The pages kept before eviction now.
  int Limit() const { return list_.Limit(); }
  // Bytes charged for the cached pages (as measured when each was last fetched).
  size_t ChargedBytes() const { return list_.ChargedBytes(); }

  // The page of slot at offset, read when not cached; 8965 for an offset that
  // is not a page boundary below endOffset or an image that is not a page of
  // this index, or, when expectedKeys is not 0, a page read whose keys are
  // not that many (its parent's subtree count).
  TPage* GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset,
                 uint32_t expectedKeys = 0);
  // A new, empty, clean page at offset (the file's end), at the front.
  TPage* AppendPage(int slot, uint32_t offset, const PageFormat& format);
  // The cached page at offset, or nullptr; touches nothing.
  TPage* Find(int slot, uint32_t offset) const {
    const PageList::Node* node = list_.Find(slot, offset);
    return node ? node->page.get() : nullptr;
  }

  // Writes every dirty unpinned page of every slot. On a failed write the
  // pages not written stay dirty.
  void FlushPages();
  // Offsets of the pages FlushPages would write.
  std::vector<uint32_t> DirtyOffsets() const;
  // The plain image FlushPages would write at offset (a dirty unpinned
  // page), encoded now and kept: the next write of the page uses it rather
  // than encode the page again. nullptr when there is none or it does not
  // encode; valid until the next call of the cache. Asked once for each
  // page a flush writes.
  // Requires: the page does not change before that write (fetching,
  // appending, clearing or rolling back forgets the kept images).
  const uint8_t* PendingImage(uint32_t offset);
  // Frees clean unpinned pages from the back until the cache is within its budget.
  void TrimPageCache();
  // Trims; when the cache is still over its budget, writes the dirty pages
  // that must leave and drops them. A failed write leaves them dirty and cached.
  void RestoreBounds();
  // Frees every page without writing it; ends any write scope.
  void ClearPageCache();
  int CachedPages(int slot) const { return list_.Count(slot); }
  int CachedPages() const { return list_.Size(); }

  void BeginScope();
  void CommitScope();
  void RollBackScope();
  bool InScope() const { return undo_.InScope(); }

  // For a flush's undo journal: the plain disk image of the page at offset as
  // the current scope found it, when it is known without reading: the page
  // was clean then and its image is the one last read from or written to the
  // file. False when not known; appended tells a page appended in the scope
  // (nothing on disk to keep).
  bool ScopeDiskImage(uint32_t offset, uint8_t* image, bool& appended) const;

 private:
  using Node = PageList::Node;

  // Frees node's page into the spares.
  void Drop(Node* node) { spares_.Recycle(list_.Drop(node)); }
  // Room for one more page: a clean page leaves, else (outside a scope) a
  // dirty one is written and leaves; when every page is pinned the cache
  // grows past its budget.
  void MakeRoom();
  // Brings the cache to room pages below its budget, writing dirty victims
  // (anyClean as for PageList::ChooseVictims).
  void EvictWritten(size_t room, bool anyClean);
  // Writes the pages in offset order, one write per run of adjacent pages;
  // on a failed write the pages not written stay dirty.
  void WritePages(std::vector<TPage*>& dirty);
  void EndScope();

  // PageWatcher: the scope's undo, taken before each change.
  void Watch(int slot, TPage& page) {
    if (page.WatchSerial() != undo_.Serial()) page.Watch(this, slot, undo_.Serial());
  }
  // The node of a page the current scope watches, or nullptr.
  Node* ScopeNode(const TPage& page) const {
    return undo_.Watching(page) ? list_.Find(page.WatchTag(), page.Offset()) : nullptr;
  }
  void BeforePageChange(TPage& page) override;
  void BeforeCountChange(TPage& page, int entry, uint32_t count) override;
  void BeforeInsert(TPage& page, int entry) override;
  void BeforeRemove(TPage& page, int entry) override;
  // A clean page of node is about to change: a sole writer's store gets its
  // disk image while the image read is still known.
  void BeforeFirstChange(const Node& node) {
    if (images_.SoleWriter())
      if (const uint8_t* image = images_.ReadImage(node.loaded, node.page->Offset()))
        store_.KeepCleanImage(node.page->Offset(), image);
  }

  // UndoTarget
  TPage* CachedPage(int slot, uint32_t offset) override { return Find(slot, offset); }
  void DropPage(int slot, uint32_t offset) override;
  void PutBack(int slot, std::unique_ptr<TPage> image) override;

  PageStore& store_;
  PageList list_{kUnsizedBound};
  ScopeUndo undo_;
  DiskImages images_;
  SparePages spares_;
  // Scratch of the eviction and write paths, kept to spare allocations.
  std::vector<TPage*> dirty_;
  PageBytes writeBuffer_;  // image buffers kept for reuse
};
