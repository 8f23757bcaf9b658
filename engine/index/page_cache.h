// The index file's page cache: one most-recently-used list of the TPage
// objects of every index of the file, within one budget of pages (the index
// file gives each of its indexes 31 pages; they share them, so an index in
// use takes the room the others leave; pages smaller than an image count by
// their bytes, so more of them fit the same room), eviction of unpinned pages (clean
// pages not used lately, then dirty ones, written first, then clean ones
// used lately; leaves before internal pages), and a flush that writes the
// dirty pages in offset order with one write per run of adjacent pages.
// A page is found through a map from slot and offset and moved to the front
// of the list in constant time.
//
// A write scope groups the key operations and header changes of one record
// write. Inside it nothing is flushed to make room (the cache may grow past
// its budget by the pages the scope changed and, at most half the budget,
// the clean pages used lately). For its undo the scope copies
// a page the first time it changes it, except where one change says enough:
// a changed subtree count keeps the old count, an inserted entry its
// position, a removed entry its bytes; appended pages are remembered.
// RollBackScope puts pages, counts and entries back (marked dirty, so the
// next flush overwrites whatever reached the disk) and drops appended pages;
// the end of the outermost scope brings the cache back within its budget,
// writing the dirty pages that must leave when evicting clean ones is not
// enough.
//
// Invariants:
// 1. Every cached page is in the list once and in the map under its slot and
//    offset; counts_ holds the number of pages of each slot and charged_ the
//    sum of their nodes' charges.
// 2. dirtyUpTo_, when set, and every node behind it hold dirty pages.
// 3. A page whose undo in the current scope names its entries rather than a
//    copy of it is held (heldBy): it stays cached until the scope ends.
//
// Ownership: the cache owns its pages and their list nodes; a TPage* stays
// valid while the page is pinned, or until the next cache call otherwise.
// The store is not owned.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_error_code.h"
#include "engine/format/index_descriptor.h"
#include "engine/index/tree_page.h"
#include "engine/index/loaded_images.h"
#include "engine/index/page_map.h"
#include "engine/scope_guards.h"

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

class PageCache : private PageWatcher {
 public:
  static constexpr int kDefaultBound = 31;

  explicit PageCache(PageStore& store) : store_(store) {}
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  PageStore& Store() { return store_; }

  // On while this process is the file's only writer (an exclusive open).
  // Either way a page image once checked, or written from a page, is known
  // to be well formed and is not checked again when read back, until the
  // cache is cleared: a change by another writer moves the file's change
  // counter, and the index file clears the cache when it sees that.
  void SetSoleWriter(bool on) {
    soleWriter_ = on;
    verified_.clear();
  }

  // Pages kept, of all slots together, before eviction.
  void SetBound(int pages) { bound_ = pages < 1 ? 1 : pages; }
  int Bound() const { return bound_; }
  // With a byte budget the cache keeps as many pages as the budget holds at
  // the cached pages' average size (their entry storage and bookkeeping),
  // never fewer than the bound and at most four times it: small pages (a
  // half-full leaf) take less room than a page image, large ones are kept
  // by the bound alone. 0 (the default): pages count by the bound alone.
  void SetByteBudget(size_t bytes) { byteBudget_ = bytes; }
  // The pages kept before eviction now.
  int Limit() const;
  // Bytes charged for the cached pages (as measured when each was last fetched).
  size_t ChargedBytes() const { return charged_; }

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
    const Node* node = map_.Find(Map::KeyOf(slot, offset));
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
  int CachedPages(int slot) const { return counts_[static_cast<size_t>(slot)]; }
  int CachedPages() const { return lru_.size; }

  void BeginScope();
  void CommitScope();
  void RollBackScope();
  bool InScope() const { return scopeDepth_ > 0; }

  // For a flush's undo journal: the plain disk image of the page at offset as
  // the current scope found it, when it is known without reading: the page
  // was clean then and its image is the one last read from or written to the
  // file. False when not known; appended tells a page appended in the scope
  // (nothing on disk to keep).
  bool ScopeDiskImage(uint32_t offset, uint8_t* image, bool& appended) const;

 private:
  // A cached page in the list.
  struct Node {
    std::unique_ptr<TPage> page;
    Node* newer = nullptr;  // towards the front
    Node* older = nullptr;  // towards the back
    int slot = 0;
    // The scope (serial) whose undo keeps changes of this page, not a copy:
    // the page stays cached until that scope ends.
    uint32_t heldBy = 0;
    uint32_t used = 0;    // clock_ when last fetched
    uint32_t loaded = 0;  // the read (LoadedImages) it was decoded from; 0: none
    size_t charge = 0;    // counted in charged_ while linked
  };
  // Most recently used at the front.
  struct List {
    Node* front = nullptr;
    Node* back = nullptr;
    int size = 0;
  };
  using Map = PageMap<Node>;
  // How to take back one change of the scope, for one page.
  enum class UndoKind : uint8_t {
    kImage,     // the page as the scope found it (image)
    kAppended,  // appended in the scope
    kCount,     // subtree count of entry was count
    kInserted,  // an entry was inserted at entry
    kRemoved,   // entry was removed: its key (at key in removedKeys_), value and count
  };
  struct Undo {
    UndoKind kind;
    int slot;
    uint32_t offset;
    std::unique_ptr<TPage> image;
    int entry = 0;
    uint32_t count = 0;
    bool wasDirty = false;  // the page's state at this entry (all but kImage, kAppended)
    uint32_t value = 0;
    size_t key = 0;
  };

  // Node bookkeeping: the map, the list and the counts change together.
  Node* NewNode(int slot, std::unique_ptr<TPage> page);
  void LinkFront(Node* node);
  void LinkBack(Node* node);
  void Unlink(Node* node);
  // Sets node's charge to its page's present size.
  void Charge(Node* node);
  void MoveToFront(Node* node);
  // Unlinks and unmaps node; its page goes to the spares (or is freed).
  void Drop(Node* node);
  bool Held(const Node& node) const { return InScope() && node.heldBy == scopeSerial_; }
  // Where a search for a clean page starts: dirtyUpTo_ and every page behind
  // it were dirty when earlier searches passed them, and only a write makes
  // a page clean (a write of pages that stay cached forgets dirtyUpTo_).
  Node* CleanSearchStart() const { return dirtyUpTo_ ? dirtyUpTo_->newer : lru_.back; }
  // Fetched among the last half budget's fetches. The list is in the order
  // of the fetches, so every page in front of a hot one is hot.
  // window: HotWindow(), taken once for a scan.
  uint32_t HotWindow() const { return static_cast<uint32_t>(Limit() / 2); }
  bool Hot(const Node& node, uint32_t window) const { return clock_ - node.used < window; }
  // May leave: not the front, not pinned, not held by the scope.
  bool Movable(const Node& node) const { return &node != lru_.front && !node.page->Pinned() && !Held(node); }

  void MakeRoom();
  bool EvictOne();
  // Up to wanted nodes that may leave, into cleanVictims_ and dirtyVictims_,
  // in the order they should: clean ones not hot, then (withDirty) dirty
  // ones, then hot clean ones; each kind leaves before internal pages, the
  // least recently used first. anyClean false: the caller knows no clean
  // page that is not hot may leave (it skips looking).
  void ChooseVictims(bool withDirty, size_t wanted, bool anyClean = true);
  void Recycle(std::unique_ptr<TPage>& page);  // into spare_, or freed
  // A spare page whose storage best holds bytes, or nullptr.
  std::unique_ptr<TPage> TakeSpare(size_t bytes);
  // A new page, on a spare page's storage when there is one (bytes: the
  // entry storage it is likely to need).
  std::unique_ptr<TPage> NewPage(const PageFormat& format, uint32_t offset, size_t bytes);
  // Brings the cache to room pages below its budget, writing dirty victims
  // (anyClean as for ChooseVictims).
  void EvictWritten(size_t room, bool anyClean = true);
  // Writes the pages in offset order (sorting dirty), one write per run of
  // adjacent pages; on a failed write the pages not written stay dirty.
  void WritePages(std::vector<TPage*>& dirty);
  void Watch(int slot, TPage& page);
  // The node of a page the current scope watches, or nullptr.
  Node* ScopeNode(TPage& page);
  void BeforePageChange(TPage& page) override;
  void BeforeCountChange(TPage& page, int entry, uint32_t count) override;
  void BeforeInsert(TPage& page, int entry) override;
  void BeforeRemove(TPage& page, int entry) override;
  // A clean page of node is about to change: a sole writer's store gets its
  // disk image while the image read is still known.
  void BeforeFirstChange(const Node& node) {
    if (soleWriter_)
      if (const uint8_t* image = loaded_.Image(node.loaded, node.page->Offset()))
        store_.KeepCleanImage(node.page->Offset(), image);
  }
  // Takes back one kCount, kInserted or kRemoved change of page.
  void Revert(TPage& page, const Undo& undo) const;
  void EndScope();
  void Remove(int slot, uint32_t offset);

  PageStore& store_;
  int bound_ = kDefaultBound;
  size_t byteBudget_ = 0;
  size_t charged_ = 0;  // the charges of the listed nodes
  List lru_;
  Node* dirtyUpTo_ = nullptr;  // see CleanSearchStart
  std::array<int, kIndexSlotCount> counts_{};  // pages cached per slot
  Map map_;
  std::vector<std::unique_ptr<Node>> nodes_;  // every node made; owns them
  std::vector<Node*> freeNodes_;
  uint32_t clock_ = 0;  // counts fetches
  int scopeDepth_ = 0;
  uint32_t scopeSerial_ = 0;  // of the outermost scope; pages watched for it carry it
  std::vector<Undo> undo_;    // in the order taken
  std::vector<uint8_t> removedKeys_;  // the keys of kRemoved entries, one after the other
  std::vector<std::unique_ptr<TPage>> spare_;
  bool Verified(uint32_t offset) const {
    const size_t page = offset / kIndexPageSize;
    return page / 64 < verified_.size() && (verified_[page / 64] >> (page % 64) & 1) != 0;
  }
  void NoteVerified(uint32_t offset) {
    const size_t page = offset / kIndexPageSize;
    if (page / 64 >= verified_.size()) verified_.resize(page / 64 + 1, 0);
    verified_[page / 64] |= uint64_t{1} << (page % 64);
  }

  bool soleWriter_ = false;
  std::vector<uint64_t> verified_;  // one bit per page of the file
  // Scratch of the eviction and write paths, kept to spare allocations.
  std::vector<Node*> cleanVictims_, dirtyVictims_, internal_;
  std::vector<TPage*> dirty_;
  PageBytes writeBuffer_;  // image buffers kept for reuse
  // PendingImage's images, one after the other in pendingBytes_, and whose
  // they are (the page is compared, never reached through).
  struct Pending {
    const TPage* page;
    uint32_t offset;
    size_t at;
  };
  std::vector<Pending> pending_;
  PageBytes pendingBytes_;
  void ForgetPending() {
    pending_.clear();
    pendingBytes_.clear();
    // Room for the images of a usual flush stays for the next one; the
    // room a large one took is given back.
    if (pendingBytes_.capacity() > 64 * kIndexPageSize) pendingBytes_ = PageBytes();
  }
  mutable std::unique_ptr<TPage> scratch_;  // ScopeDiskImage's page
  LoadedImages loaded_;  // the images last read, for the first changes
  // Offsets whose clean page may not be the disk image: appended and not
  // written yet, or read from an image that does not encode back the same.
  std::vector<uint32_t> offDisk_;
};
