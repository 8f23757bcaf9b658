#include "engine/page_cache.h"

#include <algorithm>

PageCache::~PageCache() = default;

TPage* PageCache::Find(int slot, uint32_t offset) const {
  for (const auto& p : lists_[slot])
    if (p->Offset() == offset) return p.get();
  return nullptr;
}

TPage* PageCache::GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset) {
  if (!IsPageOffsetOrZero(offset, endOffset) || offset == 0)
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  List& list = lists_[slot];
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->Offset() != offset) continue;
    if (i != 0) std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    if (InScope()) Remember(slot, *list.front(), false);
    return list.front().get();
  }
  std::vector<uint8_t> image(kIndexPageSize);
  store_.ReadPageImage(offset, image.data());
  auto page = std::make_unique<TPage>(format, offset);
  if (!page->LoadFromDiskImage(image.data(), endOffset)) store_.RaiseIndexError(ec::IndexPagesCorrupt);
  MakeRoom(slot);
  list.insert(list.begin(), std::move(page));
  if (InScope()) Remember(slot, *list.front(), false);
  return list.front().get();
}

TPage* PageCache::AppendPage(int slot, uint32_t offset, const PageFormat& format) {
  if (Find(slot, offset)) Remove(slot, offset);  // a stale page dropped by a roll back
  MakeRoom(slot);
  List& list = lists_[slot];
  list.insert(list.begin(), std::make_unique<TPage>(format, offset));
  if (InScope()) Remember(slot, *list.front(), true);
  return list.front().get();
}

void PageCache::Remember(int slot, const TPage& page, bool appended) {
  Key key{slot, page.Offset()};
  if (before_.count(key)) return;
  before_[key] = appended ? nullptr : std::make_unique<TPage>(page);
}

void PageCache::Remove(int slot, uint32_t offset) {
  List& list = lists_[slot];
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->Offset() == offset) {
      list.erase(it);
      return;
    }
}

bool PageCache::EvictOne(int slot) {
  List& list = lists_[slot];
  // The front page is never evicted: a descent stands on it.
  for (size_t i = list.size(); i-- > 1;) {
    TPage& p = *list[i];
    if (p.Dirty() || p.Pinned()) continue;
    if (InScope() && before_.count(Key{slot, p.Offset()})) continue;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

void PageCache::MakeRoom(int slot) {
  if (static_cast<int>(lists_[slot].size()) < bound_) return;
  if (EvictOne(slot)) return;
  if (InScope()) return;  // grows; trimmed after the scope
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
  std::vector<uint8_t> buffer(dirty.size() * kIndexPageSize);
  size_t i = 0;
  while (i < dirty.size()) {
    size_t j = i + 1;
    while (j < dirty.size() && dirty[j]->Offset() == dirty[j - 1]->Offset() + kIndexPageSize) ++j;
    for (size_t k = i; k < j; ++k) {
      if (!dirty[k]->SaveToDiskImage(buffer.data() + (k - i) * kIndexPageSize)) {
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

void PageCache::TrimPageCache() {
  for (auto& list : lists_) {
    for (size_t i = list.size(); i-- > 0 && static_cast<int>(list.size()) > bound_;) {
      TPage& p = *list[i];
      if (p.Dirty() || p.Pinned()) continue;  // never lose a change
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void PageCache::ClearPageCache() {
  for (auto& list : lists_) list.clear();
  before_.clear();
  scopeDepth_ = 0;
}

void PageCache::BeginScope() { ++scopeDepth_; }

void PageCache::CommitScope() {
  if (scopeDepth_ > 0 && --scopeDepth_ == 0) before_.clear();
}

void PageCache::RollBackScope() {
  if (scopeDepth_ == 0) return;
  scopeDepth_ = 0;
  auto before = std::move(before_);
  before_.clear();
  for (auto& [key, image] : before) {
    if (!image) {
      Remove(key.slot, key.offset);
      continue;
    }
    image->MarkDirty();
    while (image->Pinned()) image->Unpin();
    List& list = lists_[key.slot];
    bool replaced = false;
    for (auto& p : list)
      if (p->Offset() == key.offset) {
        p = std::move(image);
        replaced = true;
        break;
      }
    if (!replaced) list.push_back(std::move(image));
  }
}
