#include "engine/index/page_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <span>

#include "engine/write_runs.h"

PageCache::~PageCache() = default;

PageCache::Node* PageCache::NewNode(int slot, std::unique_ptr<TPage> page) {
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
  try {
    map_.Insert(Map::KeyOf(slot, node->page->Offset()), node);
  } catch (...) {
    node->page.reset();
    freeNodes_.push_back(node);
    throw;
  }
  return node;
}

void PageCache::LinkFront(Node* node) {
  node->newer = nullptr;
  node->older = lru_.front;
  if (lru_.front) lru_.front->newer = node;
  else lru_.back = node;
  lru_.front = node;
  ++lru_.size;
  ++counts_[static_cast<size_t>(node->slot)];
  Charge(node);
}

void PageCache::LinkBack(Node* node) {
  dirtyUpTo_ = nullptr;  // an unknown page at the back
  node->older = nullptr;
  node->newer = lru_.back;
  if (lru_.back) lru_.back->older = node;
  else lru_.front = node;
  lru_.back = node;
  ++lru_.size;
  ++counts_[static_cast<size_t>(node->slot)];
  Charge(node);
}

void PageCache::Unlink(Node* node) {
  if (node == dirtyUpTo_) dirtyUpTo_ = node->older;
  if (node->newer) node->newer->older = node->older;
  else lru_.front = node->older;
  if (node->older) node->older->newer = node->newer;
  else lru_.back = node->newer;
  node->newer = node->older = nullptr;
  --lru_.size;
  --counts_[static_cast<size_t>(node->slot)];
  charged_ -= node->charge;
  node->charge = 0;
}

void PageCache::Charge(Node* node) {
  // The entry storage held, and the page's and node's own bytes.
  const size_t charge = node->page->StorageCapacity() + sizeof(TPage) + sizeof(Node);
  charged_ += charge - node->charge;
  node->charge = charge;
}

int PageCache::Limit() const {
  if (byteBudget_ == 0 || lru_.size == 0) return bound_;
  const size_t average = std::max<size_t>(charged_ / static_cast<size_t>(lru_.size), 1);
  const size_t pages = byteBudget_ / average;
  return static_cast<int>(std::clamp<size_t>(pages, static_cast<size_t>(bound_), 4 * static_cast<size_t>(bound_)));
}

void PageCache::MoveToFront(Node* node) {
  if (lru_.front == node) return;
  // Not the front: it has a newer node; counts stay as they are.
  if (node == dirtyUpTo_) dirtyUpTo_ = node->older;
  node->newer->older = node->older;
  if (node->older) node->older->newer = node->newer;
  else lru_.back = node->newer;
  node->newer = nullptr;
  node->older = lru_.front;
  lru_.front->newer = node;
  lru_.front = node;
}

void PageCache::Drop(Node* node) {
  Unlink(node);
  map_.Erase(Map::KeyOf(node->slot, node->page->Offset()));
  Recycle(node->page);
  node->page.reset();
  freeNodes_.push_back(node);
}

TPage* PageCache::GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset,
                          uint32_t expectedKeys) {
  ForgetPending();  // the page may change now
  if (!IsPageOffsetOrZero(offset, endOffset) || offset == 0)
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  if (Node* node = map_.Find(Map::KeyOf(slot, offset))) {
    node->used = ++clock_;
    MoveToFront(node);
    Charge(node);  // it may have grown since
    if (InScope()) Watch(slot, *node->page);
    return node->page.get();
  }
  // Read into the room of the images kept for first changes.
  uint32_t serial = 0;
  uint8_t* const image = loaded_.Next(offset, serial);
  store_.ReadPageImage(offset, image);
  loaded_.Filled(serial);
  // Room for the entries the image says it holds.
  const size_t entries = static_cast<size_t>(image[1] | image[2] << 8);
  const bool leaf = image[0] == kLeafPage || image[0] == kLeafRoot;
  const size_t width = format.keyLength + (!leaf ? 8u : format.leafCompression ? 6u : 4u);
  std::unique_ptr<TPage> page = NewPage(format, offset, entries * width);
  // A known image was checked when first read, or written from a page; one
  // that did not encode back to its bytes is still listed in offDisk_. Only
  // a shared file's flush takes before-images from cached pages.
  const bool known = Verified(offset);
  const bool checkEncoding = !soleWriter_ && !known;
  if (!page->LoadFromDiskImage(image, endOffset, !known, checkEncoding) ||
      (expectedKeys != 0 && page->TotalKeyCount() != expectedKeys))
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  NoteVerified(offset);
  // A page that does not encode back to the bytes read (unused bytes not
  // zero, a prefix shorter than it could be) never stands in for them.
  if (checkEncoding && !page->EncodesAsLoaded() &&
      std::find(offDisk_.begin(), offDisk_.end(), offset) == offDisk_.end())
    offDisk_.push_back(offset);
  MakeRoom();
  Node* node = NewNode(slot, std::move(page));
  node->used = ++clock_;
  node->loaded = serial;
  LinkFront(node);
  if (InScope()) Watch(slot, *node->page);
  return node->page.get();
}

TPage* PageCache::AppendPage(int slot, uint32_t offset, const PageFormat& format) {
  ForgetPending();
  if (Find(slot, offset)) Remove(slot, offset);  // a stale page dropped by a roll back
  MakeRoom();
  Node* node = NewNode(slot, NewPage(format, offset, 0));
  node->used = ++clock_;
  LinkFront(node);
  if (std::find(offDisk_.begin(), offDisk_.end(), offset) == offDisk_.end()) offDisk_.push_back(offset);
  if (InScope()) {
    undo_.push_back({UndoKind::kAppended, slot, offset, nullptr});
    node->page->Watch(nullptr, slot, scopeSerial_);  // nothing to copy
  }
  return node->page.get();
}

void PageCache::Watch(int slot, TPage& page) {
  if (page.WatchSerial() != scopeSerial_) page.Watch(this, slot, scopeSerial_);
}

PageCache::Node* PageCache::ScopeNode(TPage& page) {
  if (!InScope() || page.WatchSerial() != scopeSerial_) return nullptr;  // watched for an ended scope
  return map_.Find(Map::KeyOf(page.WatchTag(), page.Offset()));
}

void PageCache::BeforePageChange(TPage& page) {
  if (!InScope() || page.WatchSerial() != scopeSerial_) return;  // watched for an ended scope
  if (!page.Dirty())
    if (const Node* node = map_.Find(Map::KeyOf(page.WatchTag(), page.Offset()))) BeforeFirstChange(*node);
  std::unique_ptr<TPage> image = TakeSpare(page.StorageSize());
  if (image) *image = page;
  else image = std::make_unique<TPage>(page);
  image->Unwatch();
  undo_.push_back({UndoKind::kImage, page.WatchTag(), page.Offset(), std::move(image)});
}

void PageCache::BeforeCountChange(TPage& page, int entry, uint32_t count) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  undo_.push_back({UndoKind::kCount, node->slot, page.Offset(), nullptr, entry, count, page.Dirty()});
  node->heldBy = scopeSerial_;
}

void PageCache::BeforeInsert(TPage& page, int entry) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  undo_.push_back({UndoKind::kInserted, node->slot, page.Offset(), nullptr, entry, 0, page.Dirty()});
  node->heldBy = scopeSerial_;
}

void PageCache::BeforeRemove(TPage& page, int entry) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  const size_t key = removedKeys_.size();
  removedKeys_.insert(removedKeys_.end(), page.KeyAt(entry), page.KeyAt(entry) + page.KeyLength());
  try {
    undo_.push_back({UndoKind::kRemoved, node->slot, page.Offset(), nullptr, entry, page.KeyCountAt(entry),
                     page.Dirty(), page.ValueAt(entry), key});
  } catch (...) {
    removedKeys_.resize(key);
    throw;
  }
  node->heldBy = scopeSerial_;
}

void PageCache::Revert(TPage& page, const Undo& undo) const {
  switch (undo.kind) {
    case UndoKind::kCount:
      page.RestoreKeyCountAt(undo.entry, undo.count);
      break;
    case UndoKind::kInserted:
      page.SetCursor(undo.entry);
      page.RemoveCurrentEntry();
      break;
    case UndoKind::kRemoved:
      page.SetCursor(undo.entry - 1);
      page.InsertEntryAfterCursor(removedKeys_.data() + undo.key, undo.value, undo.count);
      break;
    default:
      break;
  }
}

void PageCache::Remove(int slot, uint32_t offset) {
  if (Node* node = map_.Find(Map::KeyOf(slot, offset))) Drop(node);
}

void PageCache::ChooseVictims(bool withDirty, size_t wanted, bool anyClean) {
  // Leaves first: every descent passes the internal pages, while a random
  // leaf is rarely wanted again soon. The front page is never evicted: a
  // descent stands on it. A page the scope changed is dirty. Clean pages
  // that have not been used for a while first: they leave without a write;
  // then dirty ones, written; clean ones used lately last (a key check
  // reads the pages the write right after it changes). Each scan stops
  // once it has enough.
  const uint32_t window = HotWindow();
  cleanVictims_.clear();
  dirtyVictims_.clear();
  auto take = [&](std::vector<Node*>& to) {  // the internal pages found, after the leaves
    for (size_t i = 0; i < internal_.size() && cleanVictims_.size() + dirtyVictims_.size() < wanted; ++i)
      to.push_back(internal_[i]);
  };
  auto enough = [&] { return cleanVictims_.size() + dirtyVictims_.size() >= wanted; };
  internal_.clear();
  if (anyClean) {
    bool allDirty = true;
    for (Node* n = CleanSearchStart(); n && !Hot(*n, window) && !enough(); n = n->newer) {
      if (n->page->Dirty()) {
        if (allDirty) dirtyUpTo_ = n;
        continue;
      }
      allDirty = false;
      if (!Movable(*n)) continue;
      (n->page->IsLeaf() ? cleanVictims_ : internal_).push_back(n);
    }
    take(cleanVictims_);
  }
  if (withDirty && !enough()) {
    internal_.clear();
    for (Node* n = lru_.back; n && !enough(); n = n->newer) {
      if (!n->page->Dirty() || !Movable(*n)) continue;
      (n->page->IsLeaf() ? dirtyVictims_ : internal_).push_back(n);
    }
    take(dirtyVictims_);
  }
  if (enough()) return;
  // Clean pages used lately; the cold ones are taken already.
  internal_.clear();
  for (Node* n = lru_.back; n && !enough(); n = n->newer) {
    if (n->page->Dirty() || !Movable(*n) || !Hot(*n, window)) continue;
    (n->page->IsLeaf() ? cleanVictims_ : internal_).push_back(n);
  }
  take(cleanVictims_);
}

void PageCache::Recycle(std::unique_ptr<TPage>& page) {
  // A page or two kept for the next read saves allocating its entries anew.
  constexpr size_t kRecycled = 2;
  if (spare_.size() < kRecycled) spare_.push_back(std::move(page));
  else page.reset();
}

std::unique_ptr<TPage> PageCache::TakeSpare(size_t bytes) {
  if (spare_.empty()) return nullptr;
  // One that holds bytes without growing and without much to spare, else
  // the largest one too small (it grows to fit), else none: a cached page's
  // room counts against the cache's byte budget.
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
    } else if (large == spare_.size() || capacity > spare_[large]->StorageCapacity()) {
      large = i;
    }
  }
  if (best == spare_.size()) best = small;
  if (best == spare_.size()) {
    // Only larger ones: the largest goes, making way for spares that fit.
    if (large != spare_.size()) spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(large));
    return nullptr;
  }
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

bool PageCache::EvictOne() {
  // ChooseVictims for one clean page not used lately, without building lists.
  const uint32_t window = HotWindow();
  Node* internal = nullptr;
  bool allDirty = true;
  for (Node* n = CleanSearchStart(); n && !Hot(*n, window); n = n->newer) {
    if (n->page->Dirty()) {
      if (allDirty) dirtyUpTo_ = n;
      continue;
    }
    allDirty = false;
    if (!Movable(*n)) continue;
    if (n->page->IsLeaf()) {
      Drop(n);
      return true;
    }
    if (!internal) internal = n;
  }
  if (!internal) return false;
  Drop(internal);
  return true;
}

void PageCache::MakeRoom() {
  if (lru_.size < Limit()) return;
  if (EvictOne()) return;
  if (InScope()) return;  // grows; brought back when the scope ends
  // No clean page can leave (EvictOne): a dirty one is written. When every
  // page is pinned the cache grows past its budget.
  EvictWritten(1, false);
}

void PageCache::EvictWritten(size_t room, bool anyClean) {
  // The dirty victims are written first (together, in offset order). A
  // failed write leaves them dirty and cached; the clean ones leave all the
  // same.
  const size_t wanted = static_cast<size_t>(lru_.size) + room;
  const size_t limit = static_cast<size_t>(Limit());
  const size_t over = wanted > limit ? wanted - limit : 0;
  ChooseVictims(true, over, anyClean);
  dirty_.clear();
  for (Node* victim : dirtyVictims_) dirty_.push_back(victim->page.get());
  try {
    WritePages(dirty_);
  } catch (...) {
    dirtyUpTo_ = nullptr;  // pages written before the failure stay, clean
    for (Node* victim : cleanVictims_) Drop(victim);
    throw;
  }
  for (Node* victim : cleanVictims_) Drop(victim);
  for (Node* victim : dirtyVictims_) Drop(victim);
}

std::vector<uint32_t> PageCache::DirtyOffsets() const {
  std::vector<uint32_t> offsets;
  offsets.reserve(static_cast<size_t>(lru_.size));
  for (const Node* n = lru_.front; n; n = n->older)
    if (n->page->Dirty() && !n->page->Pinned()) offsets.push_back(n->page->Offset());
  return offsets;
}

const uint8_t* PageCache::PendingImage(uint32_t offset) {
  const TPage* page = nullptr;
  for (int slot = 0; slot < kIndexSlotCount && !page; ++slot)
    if (counts_[static_cast<size_t>(slot)] != 0) page = Find(slot, offset);
  if (!page || !page->Dirty() || page->Pinned()) return nullptr;
  const size_t at = pendingBytes_.size();
  // Doubling: the images kept so far are copied along a few times only.
  if (at + kIndexPageSize > pendingBytes_.capacity())
    pendingBytes_.Reserve(std::max(at + kIndexPageSize, 2 * pendingBytes_.capacity()));
  pendingBytes_.ResizeUnset(at + kIndexPageSize);
  uint8_t* const image = pendingBytes_.data() + at;
  try {
    if (!page->EncodeImage(image)) {
      pendingBytes_.ResizeUnset(at);
      return nullptr;
    }
    pending_.push_back({page, offset, at});
  } catch (...) {
    pendingBytes_.ResizeUnset(at);
    throw;
  }
  return image;
}

void PageCache::FlushPages() {
  dirty_.clear();
  for (const Node* n = lru_.front; n; n = n->older)
    if (n->page->Dirty() && !n->page->Pinned()) dirty_.push_back(n->page.get());
  dirtyUpTo_ = nullptr;  // the pages written stay, clean
  WritePages(dirty_);
}

void PageCache::WritePages(std::vector<TPage*>& dirty) {
  if (dirty.empty()) return;
  // The images PendingImage kept, in offset order, met as the pages are.
  std::sort(pending_.begin(), pending_.end(),
            [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
  size_t nextKept = 0;
  auto keptImage = [&](const TPage* page) -> const uint8_t* {
    while (nextKept < pending_.size() && pending_[nextKept].offset < page->Offset()) ++nextKept;
    if (nextKept == pending_.size() || pending_[nextKept].page != page) return nullptr;
    return pendingBytes_.data() + pending_[nextKept].at;
  };
  QuietClose forget([this] { ForgetPending(); });  // used by this write or stale
  // The kept image of a page about to be written, which is clean from then on.
  auto takeKept = [&](TPage* page) -> const uint8_t* {
    const uint8_t* kept = keptImage(page);
    if (!kept) return nullptr;
    page->MarkClean();
#ifndef NDEBUG
    uint8_t again[kIndexPageSize];
    assert(page->EncodeImage(again) && std::memcmp(again, kept, kIndexPageSize) == 0);
#endif
    return kept;
  };
  // A run of any length: the buffer holds one run, not every dirty page.
  WriteInRuns(dirty, [](const TPage* page) { return page->Offset(); }, kIndexPageSize, SIZE_MAX,
              [&](std::span<TPage*> run) {
    // A page alone with a kept image is written from there.
    const uint8_t* source = run.size() == 1 ? takeKept(run[0]) : nullptr;
    if (!source) {
      // Every byte is written by SaveToDiskImage before use. A larger buffer
      // than before takes the place of the spare pages.
      const size_t bytes = run.size() * kIndexPageSize;
      if (bytes > writeBuffer_.capacity()) spare_.clear();
      writeBuffer_.ResizeUnset(bytes);
      uint8_t* const buffer = writeBuffer_.data();
      for (size_t k = 0; k < run.size(); ++k) {
        uint8_t* const image = buffer + k * kIndexPageSize;
        if (const uint8_t* kept = takeKept(run[k])) {
          std::memcpy(image, kept, kIndexPageSize);
          continue;
        }
        if (!run[k]->SaveToDiskImage(image)) {
          for (size_t m = 0; m < k; ++m) run[m]->MarkDirty();
          store_.RaiseIndexError(ec::IndexPagesCorrupt);
        }
      }
      source = buffer;
    }
    // The images read there no longer hold, whether the write succeeds or not.
    for (const TPage* page : run) loaded_.Forget(page->Offset());
    try {
      store_.WritePageImages(run.front()->Offset(), source, static_cast<int>(run.size()));
    } catch (...) {
      for (TPage* page : run) page->MarkDirty();
      verified_.clear();  // what reached the disk is unknown
      throw;
    }
    for (const TPage* page : run) NoteVerified(page->Offset());
    // These offsets now hold exactly what their pages encode to.
    if (!offDisk_.empty())
      for (const TPage* page : run)
        offDisk_.erase(std::remove(offDisk_.begin(), offDisk_.end(), page->Offset()), offDisk_.end());
  });
}

void PageCache::TrimPageCache() {
  const int limit = Limit();
  if (lru_.size <= limit) return;
  ChooseVictims(false, static_cast<size_t>(lru_.size - limit));  // never lose a change
  for (Node* n : cleanVictims_) Drop(n);
}

void PageCache::RestoreBounds() {
  // Only the pages that must leave are written, clean ones leaving first:
  // the rest, internal pages above all, stay cached even when dirty.
  if (lru_.size > Limit()) EvictWritten(0);
}

void PageCache::ClearPageCache() {
  for (Node* n = lru_.front; n;) {
    Node* older = n->older;
    n->page.reset();
    n->newer = n->older = nullptr;
    n->charge = 0;
    freeNodes_.push_back(n);
    n = older;
  }
  lru_ = List{};
  charged_ = 0;
  dirtyUpTo_ = nullptr;
  counts_.fill(0);
  map_.Clear();
  verified_.clear();
  offDisk_.clear();
  loaded_.Clear();
  ForgetPending();
  undo_.clear();
  removedKeys_.clear();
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
  removedKeys_.clear();
}

void PageCache::CommitScope() {
  if (scopeDepth_ == 0 || --scopeDepth_ > 0) return;
  // A page appended in the scope was charged empty, one split or merged
  // before it shrank: charged again as they are now.
  if (byteBudget_ != 0)
    for (const Undo& u : undo_)
      if (u.kind == UndoKind::kAppended || u.kind == UndoKind::kImage)
        if (Node* node = map_.Find(Map::KeyOf(u.slot, u.offset))) Charge(node);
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
  ForgetPending();
  scopeDepth_ = 0;
  auto undo = std::move(undo_);
  undo_.clear();
  // Latest first, so that a page's first image is the one that stays and
  // each change is taken back from the page it was made to.
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    switch (it->kind) {
      case UndoKind::kCount:
      case UndoKind::kInserted:
      case UndoKind::kRemoved:
        // The scope kept the page cached.
        if (TPage* page = Find(it->slot, it->offset)) Revert(*page, *it);
        break;
      case UndoKind::kAppended:
        Remove(it->slot, it->offset);
        break;
      case UndoKind::kImage: {
        std::unique_ptr<TPage> image = std::move(it->image);
        image->MarkDirty();
        while (image->Pinned()) image->Unpin();
        if (Node* node = map_.Find(Map::KeyOf(it->slot, it->offset))) {
          node->page = std::move(image);
          Charge(node);
        } else {
          LinkBack(NewNode(it->slot, std::move(image)));
        }
        break;
      }
    }
  }
  removedKeys_.clear();
}

bool PageCache::ScopeDiskImage(uint32_t offset, uint8_t* image, bool& appended) const {
  appended = false;
  if (!InScope() || soleWriter_) return false;  // no encoding checks were made
  // The first entry for the offset tells how the scope found the page.
  size_t first = 0;
  while (first < undo_.size() && undo_[first].offset != offset) ++first;
  if (first == undo_.size()) return false;
  const Undo& u = undo_[first];
  if (u.kind == UndoKind::kAppended) {
    appended = true;
    return false;
  }
  if (u.kind == UndoKind::kImage ? u.image->Dirty() : u.wasDirty) return false;
  // The image the page was read from, when still known, is the disk's as it
  // stands: nothing has written there since.
  if (const Node* node = map_.Find(Map::KeyOf(u.slot, offset)))
    if (const uint8_t* read = loaded_.Image(node->loaded, offset)) {
      std::memcpy(image, read, kIndexPageSize);
      return true;
    }
  if (std::find(offDisk_.begin(), offDisk_.end(), offset) != offDisk_.end()) return false;
  if (u.kind == UndoKind::kImage) return u.image->EncodeImage(image);
  // Counts or entries changed first: the page from its first full image,
  // else as cached now, with those changes taken back (latest first).
  auto ofPage = [&](const Undo& v) { return v.offset == offset && v.slot == u.slot; };
  size_t full = first;
  while (full < undo_.size() && !(ofPage(undo_[full]) && undo_[full].kind == UndoKind::kImage)) ++full;
  const TPage* base = full < undo_.size() ? undo_[full].image.get() : Find(u.slot, offset);
  if (!base) return false;
  // Rebuilt in a page kept for it (its storage reused).
  if (!scratch_) scratch_ = std::make_unique<TPage>(*base);
  else *scratch_ = *base;
  TPage& page = *scratch_;
  page.Unwatch();
  for (size_t i = full; i-- > first;)
    if (ofPage(undo_[i])) Revert(page, undo_[i]);
  return page.EncodeImage(image);
}
