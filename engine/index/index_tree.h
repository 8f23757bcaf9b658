// IndexTree: the B+-tree of one index, worked on through the page cache.
//
// Holds references to the index's descriptor (root and free-page list head)
// and to the file's end offset, which it changes as pages are allocated and
// released. Every operation walks an explicit path from the root (page and
// entry index per level) and pins each page on it until it ends, so a page it
// depends on is never evicted half-way; splits, merges, redistributions and
// first-key fixes follow that path, never pointers stored in pages.
//
// Rebalancing uses only siblings under the same parent. Only the root may be
// empty; a non-root page that empties is unlinked, released and its parent
// entry removed; a non-empty page without a sibling may stay underfull.
// Pages and links read from disk are checked: a corrupt tree raises 8965,
// never loops or crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <utility>
#include <vector>

#include "engine/format/index_descriptor.h"
#include "engine/index/page_cache.h"
#include "engine/index/tree_page.h"
#include "engine/scope_guards.h"

// Highest end offset a page may reach: the lock region starts at 0x7FFF0001.
inline constexpr uint32_t kIndexFileLimit = 0x7FFF0001u;

// The paths and pins of one tree operation: kept in a buffer on the stack,
// the heap serving only unusually deep trees. Declared before the vectors
// that use it.
struct PathArena {
  alignas(std::max_align_t) std::byte buffer[2048];
  std::pmr::monotonic_buffer_resource resource{buffer, sizeof buffer};
};
using PagePath = std::pmr::vector<std::pair<TPage*, int>>;
using PinList = std::pmr::vector<Pinned<TPage>>;

class IndexTree {
 public:
  IndexTree(PageCache& cache, int slot, IndexDescriptor& descriptor, uint32_t& endOffset);

  const PageFormat& Format() const { return format_; }
  int Slot() const { return slot_; }
  uint32_t Root() const { return descriptor_.rootPage; }
  uint32_t FreeHead() const { return descriptor_.freePageHead; }
  uint32_t EndOffset() const { return endOffset_; }
  // Pages the file can hold: bounds descents and leaf walks.
  int32_t PageLimit() const { return static_cast<int32_t>(endOffset_ / kIndexPageSize); }

  // A page of this index; 8965 when offset is bad.
  TPage* GetPage(uint32_t offset);
  // A page reached by a descent or a link: also 8965 when it has no entry.
  TPage* GetReachedPage(uint32_t offset);
  // The child of entry of an internal page, as GetReachedPage; a child read
  // from the file must hold the subtree count the entry gives it (8965).
  TPage* GetChildPage(const TPage& parent, int entry);

  // A page for this index: the head of its free list, or a new one at the
  // end of the file (9487 when it would reach the lock region; nothing changes).
  TPage* AllocatePage();
  void ReleasePage(TPage* page);

  bool KeyExists(const uint8_t* key);
  void InsertKey(const uint8_t* key, uint32_t recordNumber);
  // 8708 when the key is missing; nothing changes then.
  void RemoveKey(const uint8_t* key);
  // Keys under the root.
  uint32_t KeyCount();

  [[noreturn]] void Raise(EngineErrorCode code);

 private:
  struct Step {
    TPage* page;
    int idx;  // entry leading to the next level (internal pages)
  };
  using Steps = std::pmr::vector<Step>;
  // The descent raw as steps into path, the key count of every entry on the
  // way down to the leaf changed by delta (a key to come or to go).
  void StepsCounting(const PagePath& raw, Steps& path, int delta);
  void SplitUpwards(Steps& path);
  void FixParentKeys(Steps& path, int depth);
  void RemoveFixUp(Steps& path, PinList& pins);
  // The sibling left or right of page (entry idx of up), pinned; 8965 when
  // the level's chain does not link the two.
  TPage* PinnedSibling(TPage* up, int idx, const TPage* page, bool left, PinList& pins);
  // Moves all of page's entries to the end of its left sibling or the front
  // of its right one, then unlinks and frees page.
  void MergeInto(TPage* sibling, TPage* page, bool left);
  void Unlink(TPage* page);

  PageCache& cache_;
  int slot_;
  IndexDescriptor& descriptor_;
  uint32_t& endOffset_;
  PageFormat format_;
};
