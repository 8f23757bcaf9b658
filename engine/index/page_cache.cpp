#include "engine/index/page_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>

PageCache::~PageCache() = default;

TPage* PageCache::Find(int slot, uint32_t offset) const {
  for (const auto& p : lists_[slot])
    if (p->Offset() == offset) return p.get();
  return nullptr;
}

TPage* PageCache::GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset,
                          uint32_t expectedKeys) {
  if (!IsPageOffsetOrZero(offset, endOffset) || offset == 0)
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  List& list = lists_[slot];
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->Offset() != offset) continue;
    if (i != 0) std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    if (InScope()) Watch(slot, *list.front());
    return list.front().get();
  }
  uint8_t image[kIndexPageSize];
  store_.ReadPageImage(offset, image);
  // Room for the entries the image says it holds.
  const size_t entries = static_cast<size_t>(image[1] | image[2] << 8);
  const bool leaf = image[0] == kLeafPage || image[0] == kLeafRoot;
  const size_t width = format.keyLength + (!leaf ? 8u : format.leafCompression ? 6u : 4u);
  std::unique_ptr<TPage> page = NewPage(format, offset, entries * width);
  const bool known = soleWriter_ && Verified(offset);
  // Only a shared file's flush takes before-images from cached pages.
  if (!page->LoadFromDiskImage(image, endOffset, !known, !soleWriter_) ||
      (expectedKeys != 0 && page->TotalKeyCount() != expectedKeys))
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  NoteVerified(offset);
  // A page that does not encode back to the bytes read (unused bytes not
  // zero, a prefix shorter than it could be) never stands in for them.
  if (!soleWriter_ && !page->EncodesAsLoaded() &&
      std::find(offDisk_.begin(), offDisk_.end(), offset) == offDisk_.end())
    offDisk_.push_back(offset);
  MakeRoom(slot);
  list.insert(list.begin(), std::move(page));
  if (InScope()) Watch(slot, *list.front());
  return list.front().get();
}

TPage* PageCache::AppendPage(int slot, uint32_t offset, const PageFormat& format) {
  if (Find(slot, offset)) Remove(slot, offset);  // a stale page dropped by a roll back
  MakeRoom(slot);
  List& list = lists_[slot];
  list.insert(list.begin(), NewPage(format, offset, 0));
  if (std::find(offDisk_.begin(), offDisk_.end(), offset) == offDisk_.end()) offDisk_.push_back(offset);
  if (InScope()) {
    undo_.push_back({slot, offset, nullptr});
    list.front()->Watch(nullptr, slot, scopeSerial_);  // nothing to copy
  }
  return list.front().get();
}

void PageCache::Watch(int slot, TPage& page) {
  if (page.WatchSerial() != scopeSerial_) page.Watch(this, slot, scopeSerial_);
}

void PageCache::BeforePageChange(TPage& page) {
  if (!InScope() || page.WatchSerial() != scopeSerial_) return;  // watched for an ended scope
  std::unique_ptr<TPage> image = TakeSpare(page.StorageSize());
  if (image) *image = page;
  else image = std::make_unique<TPage>(page);
  image->Unwatch();
  undo_.push_back({page.WatchTag(), page.Offset(), std::move(image)});
}

void PageCache::BeforeCountChange(TPage& page, int entry, uint32_t count) {
  if (!InScope() || page.WatchSerial() != scopeSerial_) return;  // watched for an ended scope
  Undo u{page.WatchTag(), page.Offset(), nullptr};
  u.countOnly = true;
  u.entry = entry;
  u.count = count;
  u.wasDirty = page.Dirty();
  undo_.push_back(std::move(u));
}

void PageCache::Remove(int slot, uint32_t offset) {
  List& list = lists_[slot];
  for (auto it = list.begin(); it != list.end(); ++it)
    if ((*it)->Offset() == offset) {
      list.erase(it);
      return;
    }
}

size_t PageCache::ChooseVictims(const List& list, bool withDirty, size_t wanted, std::vector<size_t>& order,
                                bool anyClean) {
  // Leaves first: every descent passes the internal pages, while a random
  // leaf is rarely wanted again soon. The front page is never evicted: a
  // descent stands on it. A page the scope changed is dirty. Clean pages
  // first: they leave without a write. Each scan stops once it has enough.
  order.clear();
  internal_.clear();
  for (size_t i = anyClean ? list.size() : 0; i-- > 1 && order.size() < wanted;) {
    const TPage& p = *list[i];
    if (p.Pinned() || p.Dirty()) continue;
    (p.IsLeaf() ? order : internal_).push_back(i);
  }
  for (size_t i = 0; i < internal_.size() && order.size() < wanted; ++i) order.push_back(internal_[i]);
  const size_t clean = order.size();
  if (!withDirty || clean == wanted) return clean;
  // Every clean candidate is taken: the rest are dirty.
  internal_.clear();
  for (size_t i = list.size(); i-- > 1 && order.size() < wanted;) {
    const TPage& p = *list[i];
    if (p.Pinned() || !p.Dirty()) continue;
    (p.IsLeaf() ? order : internal_).push_back(i);
  }
  for (size_t i = 0; i < internal_.size() && order.size() < wanted; ++i) order.push_back(internal_[i]);
  return clean;
}

void PageCache::Recycle(std::unique_ptr<TPage>& page) {
  // A page or two kept for the next read saves allocating its entries anew.
  constexpr size_t kRecycled = 2;
  if (spare_.size() < kRecycled) spare_.push_back(std::move(page));
  else page.reset();
}

void PageCache::EraseAt(List& list, size_t i) {
  Recycle(list[i]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

void PageCache::Erase(List& list, size_t* positions, size_t count) {
  if (count == 0) return;
  std::sort(positions, positions + count, [](size_t a, size_t b) { return a > b; });
  for (size_t k = 0; k < count; ++k) Recycle(list[positions[k]]);
  std::erase(list, nullptr);  // one pass closes every gap
}

std::unique_ptr<TPage> PageCache::TakeSpare(size_t bytes) {
  if (spare_.empty()) return nullptr;
  // One that holds bytes without growing and without much to spare, else
  // the largest one too small (it grows to fit), else the smallest.
  const size_t roomy = bytes + bytes / 4 + 64;
  size_t best = spare_.size();
  size_t small = spare_.size(), large = spare_.size();
  for (size_t i = 0; i < spare_.size(); ++i) {
    const size_t capacity = spare_[i]->StorageCapacity();
    if (capacity >= bytes && capacity <= roomy) {
      best = i;
      break;
    }
    if (capacity < bytes) {
      if (small == spare_.size() || capacity > spare_[small]->StorageCapacity()) small = i;
    } else if (large == spare_.size() || capacity < spare_[large]->StorageCapacity()) {
      large = i;
    }
  }
  if (best == spare_.size()) best = small != spare_.size() ? small : large;
  std::swap(spare_[best], spare_.back());
  std::unique_ptr<TPage> page = std::move(spare_.back());
  spare_.pop_back();
  return page;
}

std::unique_ptr<TPage> PageCache::NewPage(const PageFormat& format, uint32_t offset, size_t bytes) {
  std::unique_ptr<TPage> page = TakeSpare(bytes);
  if (!page) return std::make_unique<TPage>(format, offset);
  const TPage fresh(format, offset);
  *page = fresh;  // a copy: the entry storage is kept
  return page;
}

bool PageCache::EvictOne(int slot) {
  // EvictionOrder for one clean page, without building lists.
  List& list = lists_[slot];
  size_t internal = 0;
  for (size_t i = list.size(); i-- > 1;) {
    const TPage& p = *list[i];
    if (p.Pinned() || p.Dirty()) continue;
    if (p.IsLeaf()) {
      EraseAt(list, i);
      return true;
    }
    if (internal == 0) internal = i;
  }
  if (internal == 0) return false;
  EraseAt(list, internal);
  return true;
}

void PageCache::MakeRoom(int slot) {
  if (static_cast<int>(lists_[slot].size()) < bound_) return;
  if (EvictOne(slot)) return;
  if (InScope()) return;  // grows; brought back when the scope ends
  over_.assign(1, &lists_[slot]);
  // No clean page can leave (EvictOne): a dirty one is written. When every
  // page is pinned the list grows past its bound.
  EvictWritten(1, false);
}

void PageCache::EvictWritten(size_t room, bool anyClean) {
  // Each list's victims (over_), clean ones first; the dirty ones are
  // written first (together, in offset order). A failed write leaves them
  // dirty and cached; the clean ones leave all the same.
  if (victims_.size() < over_.size()) victims_.resize(over_.size());
  dirty_.clear();
  for (size_t n = 0; n < over_.size(); ++n) {
    List& list = *over_[n];
    const size_t wanted = list.size() + room;
    const size_t over = wanted > static_cast<size_t>(bound_) ? wanted - static_cast<size_t>(bound_) : 0;
    std::vector<size_t>& victims = victims_[n];
    clean_[n] = ChooseVictims(list, true, over, victims, anyClean);
    for (size_t k = clean_[n]; k < victims.size(); ++k) dirty_.push_back(list[victims[k]].get());
  }
  try {
    WritePages(dirty_);
  } catch (...) {
    for (size_t n = 0; n < over_.size(); ++n) Erase(*over_[n], victims_[n].data(), clean_[n]);
    throw;
  }
  for (size_t n = 0; n < over_.size(); ++n) {
    // Clean ones, then dirty ones, each latest first (the spares kept are
    // the ones a trim followed by a written eviction keeps).
    List& list = *over_[n];
    std::vector<size_t>& victims = victims_[n];
    const auto dirtyFrom = victims.begin() + static_cast<std::ptrdiff_t>(clean_[n]);
    std::sort(victims.begin(), dirtyFrom, std::greater<>());
    std::sort(dirtyFrom, victims.end(), std::greater<>());
    for (size_t i : victims) Recycle(list[i]);
    std::erase(list, nullptr);
  }
}

std::vector<uint32_t> PageCache::DirtyOffsets() const {
  std::vector<uint32_t> offsets;
  for (const auto& list : lists_)
    for (const auto& p : list)
      if (p->Dirty() && !p->Pinned()) offsets.push_back(p->Offset());
  return offsets;
}

bool PageCache::PendingImage(uint32_t offset, uint8_t* image) const {
  for (const auto& list : lists_)
    for (const auto& p : list)
      if (p->Offset() == offset) return p->Dirty() && !p->Pinned() && p->EncodeImage(image);
  return false;
}

void PageCache::FlushPages() {
  dirty_.clear();
  for (auto& list : lists_)
    for (auto& p : list)
      if (p->Dirty() && !p->Pinned()) dirty_.push_back(p.get());
  WritePages(dirty_);
}

void PageCache::WritePages(std::vector<TPage*>& dirty) {
  if (dirty.empty()) return;
  std::sort(dirty.begin(), dirty.end(),
            [](const TPage* a, const TPage* b) { return a->Offset() < b->Offset(); });
  auto runEnd = [&dirty](size_t i) {
    size_t j = i + 1;
    while (j < dirty.size() && dirty[j]->Offset() == dirty[j - 1]->Offset() + kIndexPageSize) ++j;
    return j;
  };
  size_t longest = 1, run = 1;  // the buffer holds one run, not every dirty page
  for (size_t k = 1; k < dirty.size(); ++k) {
    run = dirty[k]->Offset() == dirty[k - 1]->Offset() + kIndexPageSize ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  // Every byte is written by SaveToDiskImage before use. A larger buffer
  // than before takes the place of the spare pages.
  if (longest * kIndexPageSize > writeBuffer_.capacity()) spare_.clear();
  writeBuffer_.ResizeUnset(longest * kIndexPageSize);
  uint8_t* const buffer = writeBuffer_.data();
  size_t i = 0;
  while (i < dirty.size()) {
    const size_t j = runEnd(i);
    for (size_t k = i; k < j; ++k) {
      if (!dirty[k]->SaveToDiskImage(buffer + (k - i) * kIndexPageSize)) {
        for (size_t m = i; m < k; ++m) dirty[m]->MarkDirty();
        store_.RaiseIndexError(ec::IndexPagesCorrupt);
      }
    }
    try {
      store_.WritePageImages(dirty[i]->Offset(), buffer, static_cast<int>(j - i));
    } catch (...) {
      for (size_t m = i; m < j; ++m) dirty[m]->MarkDirty();
      verified_.clear();  // what reached the disk is unknown
      throw;
    }
    for (size_t k = i; k < j; ++k) NoteVerified(dirty[k]->Offset());
    // These offsets now hold exactly what their pages encode to.
    if (!offDisk_.empty())
      for (size_t k = i; k < j; ++k)
        offDisk_.erase(std::remove(offDisk_.begin(), offDisk_.end(), dirty[k]->Offset()), offDisk_.end());
    i = j;
  }
}

void PageCache::TrimList(List& list) {
  if (static_cast<int>(list.size()) <= bound_) return;
  ChooseVictims(list, false, list.size() - static_cast<size_t>(bound_), trim_);  // never lose a change
  Erase(list, trim_);
}

void PageCache::TrimPageCache() {
  for (auto& list : lists_) TrimList(list);
}

void PageCache::RestoreBounds() {
  // Only the pages that must leave are written, clean ones leaving first:
  // the rest, internal pages above all, stay cached even when dirty. One
  // write batch serves every list.
  over_.clear();
  for (auto& list : lists_)
    if (static_cast<int>(list.size()) > bound_) over_.push_back(&list);
  if (!over_.empty()) EvictWritten(0);
}

void PageCache::ClearPageCache() {
  for (auto& list : lists_) list.clear();
  verified_.clear();
  offDisk_.clear();
  undo_.clear();
  scopeDepth_ = 0;
}

void PageCache::BeginScope() {
  if (scopeDepth_++ > 0) return;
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
  if (scopeDepth_ == 0 || --scopeDepth_ > 0) return;
  EndScope();
  // The write stands: a failed write here leaves the pages dirty for the
  // next flush, which reports it.
  try {
    RestoreBounds();
  } catch (...) {
  }
}

void PageCache::RollBackScope() {
  if (scopeDepth_ == 0) return;
  scopeDepth_ = 0;
  auto undo = std::move(undo_);
  undo_.clear();
  // Latest first, so that a page's first image is the one that stays.
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (it->countOnly) {
      if (TPage* page = Find(it->slot, it->offset)) page->RestoreKeyCountAt(it->entry, it->count);
      continue;
    }
    if (!it->image) {
      Remove(it->slot, it->offset);
      continue;
    }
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
    if (!replaced) list.push_back(std::move(image));
  }
}

bool PageCache::ScopeDiskImage(uint32_t offset, uint8_t* image, bool& appended) const {
  appended = false;
  if (!InScope() || soleWriter_) return false;  // no encoding checks were made
  // The first entry for the offset tells how the scope found the page.
  size_t first = 0;
  while (first < undo_.size() && undo_[first].offset != offset) ++first;
  if (first == undo_.size()) return false;
  const Undo& u = undo_[first];
  if (!u.image && !u.countOnly) {
    appended = true;
    return false;
  }
  if (u.countOnly ? u.wasDirty : u.image->Dirty()) return false;
  if (std::find(offDisk_.begin(), offDisk_.end(), offset) != offDisk_.end()) return false;
  if (!u.countOnly) return u.image->EncodeImage(image);
  // Counts changed first: the page from its first full image, else as
  // cached now, with those counts put back (latest first).
  size_t full = first;
  while (full < undo_.size() && !(undo_[full].offset == offset && undo_[full].image)) ++full;
  const TPage* base = full < undo_.size() ? undo_[full].image.get() : Find(u.slot, offset);
  if (!base) return false;
  TPage page(*base);
  page.Unwatch();
  for (size_t i = full; i-- > first;)
    if (undo_[i].offset == offset && undo_[i].countOnly) page.RestoreKeyCountAt(undo_[i].entry, undo_[i].count);
  return page.EncodeImage(image);
}
