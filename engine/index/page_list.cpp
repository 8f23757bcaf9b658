/*
 * Links, unlinks and recycles the nodes of the page list, and picks the pages that should leave. A
 * node is taken from the free nodes or made new, entered in the map, then linked and charged;
 * leaving the list reverses this and keeps the node for reuse. The victim scans run from the back
 * towards the front and only choose: unlinking or writing the chosen pages is up to the caller.
 */
#include "engine/index/page_list.h"

PageList::Node* PageList::NewNode(int slot, std::unique_ptr<TPage> page) {
  Node* node;
  if (freeNodes_.empty()) {
    nodes_.push_back(std::make_unique<Node>());
    freeNodes_.reserve(nodes_.size());  // a node given back never needs room
    node = nodes_.back().get();
  } else {
    node = freeNodes_.back();
    freeNodes_.pop_back();
  }
  node->page = std::move(page);
  node->slot = slot;
  node->heldBy = 0;
  node->used = 0;
  node->loaded = 0;
  node->charge = 0;
  node->newer = node->older = nullptr;
  // Growing the map may throw; the node then goes back to the free nodes unlinked, so list and
  // counts are untouched.
  try {
    map_.Insert(Map::KeyOf(slot, node->page->Offset()), node);
  } catch (...) {
    node->page.reset();
    freeNodes_.push_back(node);
    throw;
  }
  return node;
}

PageList::Node* PageList::AddBack(int slot, std::unique_ptr<TPage> page) {
  Node* node = NewNode(slot, std::move(page));
  LinkBack(node);
  return node;
}

void PageList::LinkBack(Node* node) {
  // The page may be clean, which would break the rule that all pages from the back up to
  // dirtyUpTo_ are dirty.
  dirtyUpTo_ = nullptr;  // an unknown page at the back
  node->older = nullptr;
  node->newer = back_;
  if (back_) back_->older = node;
  else front_ = node;
  back_ = node;
  ++size_;
  ++counts_[static_cast<size_t>(node->slot)];
  Charge(node);
}

void PageList::Unlink(Node* node) {
  // The run shrinks by one page, to nothing if node was the back; this must read node->older
  // before it is cleared below.
  if (node == dirtyUpTo_) dirtyUpTo_ = node->older;
  if (node->newer) node->newer->older = node->older;
  else front_ = node->older;
  if (node->older) node->older->newer = node->newer;
  else back_ = node->newer;
  node->newer = node->older = nullptr;
  --size_;
  --counts_[static_cast<size_t>(node->slot)];
  // Subtracts what was added at the last charge, not the page's present size, so the sum stays
  // exact if the page has grown since.
  charged_ -= node->charge;
  node->charge = 0;
}

std::unique_ptr<TPage> PageList::Drop(Node* node) {
  Unlink(node);
  // The key needs the page's offset, so the erase comes before the page is moved out.
  map_.Erase(Map::KeyOf(node->slot, node->page->Offset()));
  std::unique_ptr<TPage> page = std::move(node->page);
  freeNodes_.push_back(node);
  return page;
}

void PageList::Clear() {
  for (Node* n = front_; n;) {
    Node* older = n->older;
    n->page.reset();
    n->newer = n->older = nullptr;
    n->charge = 0;
    freeNodes_.push_back(n);
    n = older;
  }
  front_ = back_ = nullptr;
  size_ = 0;
  charged_ = 0;
  dirtyUpTo_ = nullptr;
  counts_.fill(0);
  map_.Clear();
}

template <typename Take>
void PageList::ScanCold(Take&& take) {
  // With a limit of 31 the window is 15: at clock 100 a page used at 86 is hot and ends the scan,
  // one used at 85 is cold.
  const uint32_t window = HotWindow();
  bool allDirty = true;
  // Only a write makes a page clean, and a write of pages that stay cached
  // forgets dirtyUpTo_.
  for (Node* n = dirtyUpTo_ ? dirtyUpTo_->newer : back_; n && !Hot(*n, window); n = n->newer) {
    if (n->page->Dirty()) {
      if (allDirty) dirtyUpTo_ = n;
      continue;
    }
    // Even a clean page that may not leave ends the run, or later scans would start past it.
    allDirty = false;
    if (Movable(*n) && take(n)) return;
  }
}

PageList::Node* PageList::ColdVictim() {
  // A leaf, else the first internal page met.
  Node* internal = nullptr;
  Node* leaf = nullptr;
  ScanCold([&](Node* n) {
    if (n->page->IsLeaf()) leaf = n;
    else if (!internal) internal = n;
    return leaf != nullptr;
  });
  return leaf ? leaf : internal;
}

// Internal pages wait in internal_ and don't count as enough: with 3 wanted and internal A, leaves
// B and C from the back, the order is B, C, A.
void PageList::ChooseVictims(bool withDirty, size_t wanted, bool anyClean) {
  // Each scan stops once it has enough.
  const uint32_t window = HotWindow();
  cleanVictims_.clear();
  dirtyVictims_.clear();
  auto enough = [&] { return cleanVictims_.size() + dirtyVictims_.size() >= wanted; };
  auto take = [&](std::vector<Node*>& to) {  // the internal pages found, after the leaves
    for (size_t i = 0; i < internal_.size() && !enough(); ++i) to.push_back(internal_[i]);
  };
  internal_.clear();
  if (anyClean && !enough()) {
    ScanCold([&](Node* n) {
      (n->page->IsLeaf() ? cleanVictims_ : internal_).push_back(n);
      return enough();
    });
    take(cleanVictims_);
  }
  if (withDirty && !enough()) {
    internal_.clear();
    for (Node* n = back_; n && !enough(); n = n->newer) {
      if (!n->page->Dirty() || !Movable(*n)) continue;
      (n->page->IsLeaf() ? dirtyVictims_ : internal_).push_back(n);
    }
    take(dirtyVictims_);
  }
  if (enough()) return;
  // Clean pages used lately; the cold ones are taken already.
  internal_.clear();
  for (Node* n = back_; n && !enough(); n = n->newer) {
    // Skipping cold pages here avoids listing one twice, and respects anyClean being false.
    if (n->page->Dirty() || !Movable(*n) || !Hot(*n, window)) continue;
    (n->page->IsLeaf() ? cleanVictims_ : internal_).push_back(n);
  }
  take(cleanVictims_);
}
