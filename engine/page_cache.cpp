/*
 * Keeps index pages in one list per slot and can undo what a scope did to them. GetPage and
 * AppendPage call MakeRoom before they insert, which evicts a clean page or, outside a scope,
 * flushes first. Inside a scope a fetched page is watched, and BeforePageChange puts a copy of it
 * on undo_ while an append leaves an entry without an image. CommitScope drops those entries and
 * then shrinks the lists; RollBackScope replays them backwards.
 */
#include "engine/page_cache.h"

#include <algorithm>

PageCache::~PageCache() = default;

TPage* PageCache::Find(int slot, uint32_t offset) const {
  for (const auto& p : lists_[slot])
    if (p->Offset() == offset) return p.get();
  return nullptr;
}

TPage* PageCache::GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset) {
  // Offset 0 is refused separately. RaiseIndexError does not return, so the code below runs only
  // with an accepted offset.
  if (!IsPageOffsetOrZero(offset, endOffset) || offset == 0)
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  List& list = lists_[slot];
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->Offset() != offset) continue;
    // Brings page i to the front and shifts the ones before it back by one: A B C D with i = 2
    // becomes C A B D.
    if (i != 0) std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    if (InScope()) Watch(slot, *list.front());
    return list.front().get();
  }
  uint8_t image[kIndexPageSize];
  store_.ReadPageImage(offset, image);
  auto page = std::make_unique<TPage>(format, offset);
  // Loading comes before MakeRoom, so a failed read or a bad image raises before a cached page has
  // been evicted for it.
  if (!page->LoadFromDiskImage(image, endOffset)) store_.RaiseIndexError(ec::IndexPagesCorrupt);
  MakeRoom(slot);
  list.insert(list.begin(), std::move(page));
  if (InScope()) Watch(slot, *list.front());
  return list.front().get();
}

TPage* PageCache::AppendPage(int slot, uint32_t offset, const PageFormat& format) {
  if (Find(slot, offset)) Remove(slot, offset);  // a stale page dropped by a roll back
  MakeRoom(slot);
  List& list = lists_[slot];
  list.insert(list.begin(), std::make_unique<TPage>(format, offset));
  if (InScope()) {
    // The null image tells RollBackScope to remove the page instead of restoring it.
    undo_.push_back({slot, offset, nullptr});
    // Carrying the current serial makes a later GetPage in this scope leave the null watcher in
    // place, so no before-image is taken.
    list.front()->Watch(nullptr, slot, scopeSerial_);  // nothing to copy
  }
  return list.front().get();
}

void PageCache::Watch(int slot, TPage& page) {
  // A page already bearing this scope's serial keeps its watch; one from an earlier scope is
  // watched anew.
  if (page.WatchSerial() != scopeSerial_) page.Watch(this, slot, scopeSerial_);
}

void PageCache::BeforePageChange(TPage& page) {
  if (!InScope() || page.WatchSerial() != scopeSerial_) return;  // watched for an ended scope
  std::unique_ptr<TPage> image;
  if (spare_.empty()) {
    image = std::make_unique<TPage>(page);
  } else {
    // Assigning into a spare image reuses an existing page object instead of allocating one.
    image = std::move(spare_.back());
    spare_.pop_back();
    *image = page;
  }
  image->Unwatch();
  // Entries are kept in the order of the changes, which RollBackScope relies on. The tag is the
  // slot that was given to Watch.
  undo_.push_back({page.WatchTag(), page.Offset(), std::move(image)});
}

// Drops the page without looking at its dirty state or pins; an offset that is not cached changes
// nothing.
void PageCache::Remove(int slot, uint32_t offset) {
  List& list = lists_[slot];
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->Offset() == offset) {
      list.erase(it);
      return;
    }
}

// Tries pages from the back: a list of four tests indexes 3, 2 and 1, and a list of one returns
// false.
bool PageCache::EvictOne(int slot) {
  List& list = lists_[slot];
  // The front page is never evicted: a descent stands on it.
  for (size_t i = list.size(); i-- > 1;) {
    TPage& p = *list[i];
    if (p.Dirty() || p.Pinned()) continue;  // a page the scope changed is dirty
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

// Called before an insertion, so a list already at its bound must lose a page. With a bound of 1
// the front page cannot go, and the list grows to two.
void PageCache::MakeRoom(int slot) {
  if (static_cast<int>(lists_[slot].size()) < bound_) return;
  if (EvictOne(slot)) return;
  if (InScope()) return;  // grows; brought back when the scope ends
  FlushPages();
  EvictOne(slot);  // when every page is pinned the list grows past its bound
}

std::vector<uint32_t> PageCache::DirtyOffsets() const {
  std::vector<uint32_t> offsets;
  for (const auto& list : lists_)
    for (const auto& p : list)
      if (p->Dirty() && !p->Pinned()) offsets.push_back(p->Offset());
  return offsets;
}

void PageCache::FlushPages() {
  std::vector<TPage*> dirty;
  for (auto& list : lists_)
    for (auto& p : list)
      if (p->Dirty() && !p->Pinned()) dirty.push_back(p.get());
  if (dirty.empty()) return;
  std::sort(dirty.begin(), dirty.end(),
            [](const TPage* a, const TPage* b) { return a->Offset() < b->Offset(); });
  // Returns the index just past the run starting at i. Offsets 4096, 8192 and 16384 form a run of
  // two and a run of one.
  auto runEnd = [&dirty](size_t i) {
    size_t j = i + 1;
    while (j < dirty.size() && dirty[j]->Offset() == dirty[j - 1]->Offset() + kIndexPageSize) ++j;
    return j;
  };
  size_t longest = 0;  // the buffer holds one run, not every dirty page
  for (size_t i = 0; i < dirty.size(); i = runEnd(i)) longest = std::max(longest, runEnd(i) - i);
  std::vector<uint8_t> buffer(longest * kIndexPageSize);
  size_t i = 0;
  while (i < dirty.size()) {
    const size_t j = runEnd(i);
    for (size_t k = i; k < j; ++k) {
      if (!dirty[k]->SaveToDiskImage(buffer.data() + (k - i) * kIndexPageSize)) {
        // The pages saved earlier in this run have not reached the store, so they are marked dirty
        // again. Runs already written are left as they are.
        for (size_t m = i; m < k; ++m) dirty[m]->MarkDirty();
        store_.RaiseIndexError(ec::IndexPagesCorrupt);
      }
    }
    try {
      store_.WritePageImages(dirty[i]->Offset(), buffer.data(), static_cast<int>(j - i));
    } catch (...) {
      for (size_t m = i; m < j; ++m) dirty[m]->MarkDirty();
      throw;
    }
    i = j;
  }
}

// Unlike EvictOne this may free the front page, when those behind it are dirty or pinned. Going
// from back to front keeps the remaining indexes valid after an erase.
void PageCache::TrimList(List& list) {
  for (size_t i = list.size(); i-- > 0 && static_cast<int>(list.size()) > bound_;) {
    TPage& p = *list[i];
    if (p.Dirty() || p.Pinned()) continue;  // never lose a change
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void PageCache::TrimPageCache() {
  for (auto& list : lists_) TrimList(list);
}

// Flushes only if some list is still too long after its clean pages have gone; the second trim can
// then free the pages just written. Pinned pages may still keep a list over its bound.
void PageCache::RestoreBounds() {
  bool over = false;
  for (auto& list : lists_) {
    TrimList(list);
    over = over || static_cast<int>(list.size()) > bound_;
  }
  if (!over) return;
  FlushPages();
  TrimPageCache();
}

void PageCache::ClearPageCache() {
  for (auto& list : lists_) list.clear();
  undo_.clear();
  scopeDepth_ = 0;
}

void PageCache::BeginScope() {
  if (scopeDepth_++ > 0) return;
  // A new serial makes the watches of earlier scopes stale at once, without visiting the pages.
  if (++scopeSerial_ == 0) scopeSerial_ = 1;  // 0 marks a page never watched
}

void PageCache::EndScope() {
  scopeDepth_ = 0;
  constexpr size_t kSpareImages = 16;
  for (Undo& u : undo_)
    if (u.image && spare_.size() < kSpareImages) spare_.push_back(std::move(u.image));
  undo_.clear();
}

void PageCache::CommitScope() {
  // An inner commit only lowers the depth: from 2 to 1 the undo entries stay, so the outer scope
  // can still roll back.
  if (scopeDepth_ == 0 || --scopeDepth_ > 0) return;
  EndScope();
  // The write stands: a failed write here leaves the pages dirty for the
  // next flush, which reports it.
  try {
    RestoreBounds();
  } catch (...) {
  }
}

// Ends all nesting levels in one call. After a roll back at depth 2, the outer CommitScope finds
// depth 0 and does nothing.
void PageCache::RollBackScope() {
  if (scopeDepth_ == 0) return;
  scopeDepth_ = 0;
  auto undo = std::move(undo_);
  undo_.clear();
  // Latest first, so that a page's first image is the one that stays.
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (!it->image) {
      Remove(it->slot, it->offset);
      continue;
    }
    // The image was copied together with its pin count, which is brought down to zero because a
    // pinned page is neither flushed nor evicted.
    std::unique_ptr<TPage> image = std::move(it->image);
    image->MarkDirty();
    while (image->Pinned()) image->Unpin();
    List& list = lists_[it->slot];
    bool replaced = false;
    for (auto& p : list)
      if (p->Offset() == it->offset) {
        p = std::move(image);
        replaced = true;
        break;
      }
    // The page can be missing if it was flushed and then evicted during the scope. Its image goes
    // to the back, even if that exceeds the bound.
    if (!replaced) list.push_back(std::move(image));
  }
}
