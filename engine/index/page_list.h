// PageList: the page cache's pages of every index of the file in one
// most-recently-used list, found through a map from slot and offset; what
// they are charged against the budget; and which of them should leave when
// the cache is over it.
//
// The budget: the bound (pages), and optionally a byte budget under which
// the cache keeps as many pages as the budget holds at the cached pages'
// average charge, never fewer than the bound and at most four times it:
// pages decoded smaller than an image (a half-full leaf) take less room,
// large ones are kept by the bound alone.
//
// Who leaves (ChooseVictims): never the front page (a descent stands on it),
// a pinned page or one held by the write scope. Clean pages not used lately
// first, as they leave without a write; then dirty ones; then clean ones
// used lately (a key check reads the pages the write right after it
// changes). Within each kind leaves before internal pages (every descent
// passes the internal pages, a random leaf is rarely wanted again soon), the
// least recently used first.
//
// Invariants:
// 1. Every node of the list is in it once, from front to back, and in the
//    map under its slot and its page's offset; Size() counts them and
//    Count(slot) those of each slot. A node out of the list is in neither.
// 2. charged_ is the sum of the charges of the nodes in the list; a node
//    out of the list is charged 0.
// 3. The list is in the order of the fetches: a node's `used` is never below
//    that of a node behind it (a node put back at the back has used 0).
// 4. dirtyUpTo_, when set, is in the list, and it and every node behind it
//    hold dirty pages.
// 5. A held node (its heldBy the holding serial, which is not 0) is never
//    chosen to leave.
//
// Ownership: the list owns its nodes and their pages; a Node* stays valid
// until the node is dropped or the list cleared.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/format/index_descriptor.h"
#include "engine/index/page_map.h"
#include "engine/index/tree_page.h"

class PageList {
 public:
  // A cached page in the list.
  struct Node {
    std::unique_ptr<TPage> page;
    Node* newer = nullptr;  // towards the front
    Node* older = nullptr;  // towards the back
    int slot = 0;
    // The write scope (its serial) whose undo keeps changes of this page,
    // not a copy: the page stays cached until that scope ends.
    uint32_t heldBy = 0;
    uint32_t used = 0;    // the fetch count when last fetched
    uint32_t loaded = 0;  // the read (LoadedImages) the page was decoded from; 0: none
    size_t charge = 0;    // counted in charged_ while listed
  };

  explicit PageList(int bound) { SetBound(bound); }
  PageList(const PageList&) = delete;
  PageList& operator=(const PageList&) = delete;

  // --- budget ---
  void SetBound(int pages) { bound_ = pages < 1 ? 1 : pages; }
  int Bound() const { return bound_; }
  // 0: pages count by the bound alone.
  void SetByteBudget(size_t bytes) { byteBudget_ = bytes; }
  size_t ByteBudget() const { return byteBudget_; }
  // The pages kept before eviction now.
  int Limit() const {
    if (byteBudget_ == 0 || size_ == 0) return bound_;
    const size_t average = std::max<size_t>(charged_ / static_cast<size_t>(size_), 1);
    return static_cast<int>(
        std::clamp<size_t>(byteBudget_ / average, static_cast<size_t>(bound_), 4 * static_cast<size_t>(bound_)));
  }
  bool Full() const { return size_ >= Limit(); }
  bool Over() const { return size_ > Limit(); }
  // Bytes charged for the listed pages (as measured when each was last
  // fetched or charged again).
  size_t ChargedBytes() const { return charged_; }
  // Charges node its page's present size.
  void Charge(Node* node) {
    const size_t charge = node->page->StorageCapacity() + sizeof(TPage) + sizeof(Node);
    charged_ += charge - node->charge;
    node->charge = charge;
  }

  // --- the list ---
  int Size() const { return size_; }
  int Count(int slot) const { return counts_[static_cast<size_t>(slot)]; }
  Node* Front() const { return front_; }
  Node* Find(int slot, uint32_t offset) const { return map_.Find(Map::KeyOf(slot, offset)); }
  // A new node for page, fetched now, at the front.
  Node* AddFront(int slot, std::unique_ptr<TPage> page, uint32_t loaded = 0) {
    Node* node = NewNode(slot, std::move(page));
    node->used = ++clock_;
    node->loaded = loaded;
    LinkFront(node);
    return node;
  }
  // A new node for page at the back, as not used for long.
  Node* AddBack(int slot, std::unique_ptr<TPage> page);
  // node was fetched now: to the front, charged again (it may have grown).
  void Touch(Node* node) {
    node->used = ++clock_;
    MoveToFront(node);
    Charge(node);
  }
  // Removes node; its page goes to the caller.
  std::unique_ptr<TPage> Drop(Node* node);
  // Removes every node, freeing its page.
  void Clear();

  // --- leaving ---
  // While holding is not 0, nodes held by it stay (a write scope's serial).
  void SetHolding(uint32_t serial) { holding_ = serial; }
  void Hold(Node* node) { node->heldBy = holding_; }
  // Pages written since a scan passed them may be clean now.
  void ForgetDirtyRun() { dirtyUpTo_ = nullptr; }
  // The clean page that leaves first, when it is one not used lately, or
  // nullptr. Makes no list.
  Node* ColdVictim();
  // Up to wanted nodes to leave, in the order they should, into clean and
  // dirty (withDirty false: clean ones only). anyClean false: the caller
  // knows that no clean page not used lately may leave (the first scan is
  // skipped). The vectors are valid until the next call.
  void ChooseVictims(bool withDirty, size_t wanted, bool anyClean);
  const std::vector<Node*>& CleanVictims() const { return cleanVictims_; }
  const std::vector<Node*>& DirtyVictims() const { return dirtyVictims_; }

 private:
  using Map = PageMap<Node>;

  Node* NewNode(int slot, std::unique_ptr<TPage> page);
  void LinkFront(Node* node) {
    node->newer = nullptr;
    node->older = front_;
    if (front_) front_->newer = node;
    else back_ = node;
    front_ = node;
    ++size_;
    ++counts_[static_cast<size_t>(node->slot)];
    Charge(node);
  }
  void LinkBack(Node* node);
  void Unlink(Node* node);
  void MoveToFront(Node* node) {
    if (front_ == node) return;
    // Not the front: it has a newer node; counts stay as they are.
    if (node == dirtyUpTo_) dirtyUpTo_ = node->older;
    node->newer->older = node->older;
    if (node->older) node->older->newer = node->newer;
    else back_ = node->newer;
    node->newer = nullptr;
    node->older = front_;
    front_->newer = node;
    front_ = node;
  }
  bool Held(const Node& node) const { return holding_ != 0 && node.heldBy == holding_; }
  // May leave: not the front, not pinned, not held.
  bool Movable(const Node& node) const { return &node != front_ && !node.page->Pinned() && !Held(node); }
  // Fetched among the last half limit's fetches. By invariant 3 every node
  // in front of a hot one is hot. window: HotWindow(), taken once for a scan.
  uint32_t HotWindow() const { return static_cast<uint32_t>(Limit() / 2); }
  bool Hot(const Node& node, uint32_t window) const { return clock_ - node.used < window; }
  // The first scan of eviction: take(node) for each clean movable page not
  // used lately, the least recently used first, until take says it has
  // enough. It starts in front of the pages known to be dirty (dirtyUpTo_)
  // and extends them.
  template <typename Take>
  void ScanCold(Take&& take);

  int bound_ = 1;
  size_t byteBudget_ = 0;
  size_t charged_ = 0;
  Node* front_ = nullptr;
  Node* back_ = nullptr;
  int size_ = 0;
  std::array<int, kIndexSlotCount> counts_{};
  Map map_;
  std::vector<std::unique_ptr<Node>> nodes_;  // every node made; owns them
  std::vector<Node*> freeNodes_;
  uint32_t clock_ = 0;  // counts fetches
  uint32_t holding_ = 0;
  Node* dirtyUpTo_ = nullptr;
  // ChooseVictims' results and scratch, kept to spare allocations.
  std::vector<Node*> cleanVictims_, dirtyVictims_, internal_;
};
