#include "engine/index/page_cache.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <span>

#include "engine/scope_guards.h"
#include "engine/write_runs.h"

PageCache::~PageCache() = default;

TPage* PageCache::GetPage(int slot, uint32_t offset, const PageFormat& format, uint32_t endOffset,
                          uint32_t expectedKeys) {
  images_.ForgetPending();  // the page may change now
  if (!IsPageOffsetOrZero(offset, endOffset) || offset == 0)
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  if (Node* node = list_.Find(slot, offset)) {
    list_.Touch(node);
    if (InScope()) Watch(slot, *node->page);
    return node->page.get();
  }
  // Read into the room of the images kept for first changes.
  uint32_t serial = 0;
  uint8_t* const image = images_.ReadRoom(offset, serial);
  store_.ReadPageImage(offset, image);
  images_.Read(serial);
  // Room for the entries the image says it holds.
  const size_t entries = static_cast<size_t>(image[1] | image[2] << 8);
  std::unique_ptr<TPage> page =
      spares_.NewPage(format, offset, entries * static_cast<size_t>(DecodedEntrySize(format, image[0])));
  // A known image was checked when first read, or written from a page; one
  // that did not encode back to its bytes is still off disk. Only a shared
  // file's flush takes before-images from cached pages.
  const bool known = images_.Verified(offset);
  const bool checkEncoding = !images_.SoleWriter() && !known;
  if (!page->LoadFromDiskImage(image, endOffset, !known, checkEncoding) ||
      (expectedKeys != 0 && page->TotalKeyCount() != expectedKeys))
    store_.RaiseIndexError(ec::IndexPagesCorrupt);
  images_.NoteVerified(offset);
  // A page that does not encode back to the bytes read (unused bytes not
  // zero, a prefix shorter than it could be) never stands in for them.
  if (checkEncoding && !page->EncodesAsLoaded()) images_.NoteOffDisk(offset);
  MakeRoom();
  Node* node = list_.AddFront(slot, std::move(page), serial);
  if (InScope()) Watch(slot, *node->page);
  return node->page.get();
}

TPage* PageCache::AppendPage(int slot, uint32_t offset, const PageFormat& format) {
  images_.ForgetPending();
  DropPage(slot, offset);  // a stale page dropped by a roll back
  MakeRoom();
  Node* node = list_.AddFront(slot, spares_.NewPage(format, offset, 0));
  images_.NoteOffDisk(offset);
  if (InScope()) {
    undo_.NoteAppended(slot, offset);
    node->page->Watch(nullptr, slot, undo_.Serial());  // nothing to copy
  }
  return node->page.get();
}

void PageCache::BeforePageChange(TPage& page) {
  if (!undo_.Watching(page)) return;  // watched for an ended scope
  if (!page.Dirty())
    if (const Node* node = list_.Find(page.WatchTag(), page.Offset())) BeforeFirstChange(*node);
  undo_.NoteCopy(page.WatchTag(), spares_.CopyOf(page));
}

void PageCache::BeforeCountChange(TPage& page, int entry, uint32_t count) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  undo_.NoteCount(node->slot, page, entry, count);
  list_.Hold(node);
}

void PageCache::BeforeInsert(TPage& page, int entry) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  undo_.NoteInserted(node->slot, page, entry);
  list_.Hold(node);
}

void PageCache::BeforeRemove(TPage& page, int entry) {
  Node* node = ScopeNode(page);
  if (!node) return;
  if (!page.Dirty()) BeforeFirstChange(*node);
  undo_.NoteRemoved(node->slot, page, entry);
  list_.Hold(node);
}

void PageCache::DropPage(int slot, uint32_t offset) {
  if (Node* node = list_.Find(slot, offset)) Drop(node);
}

void PageCache::PutBack(int slot, std::unique_ptr<TPage> image) {
  if (Node* node = list_.Find(slot, image->Offset())) {
    node->page = std::move(image);
    list_.Charge(node);
  } else {
    list_.AddBack(slot, std::move(image));
  }
}

void PageCache::MakeRoom() {
  if (!list_.Full()) return;
  if (Node* victim = list_.ColdVictim()) return Drop(victim);
  if (InScope()) return;  // grows; brought back when the scope ends
  // No clean page can leave: a dirty one is written. When every page is
  // pinned the cache grows past its budget.
  EvictWritten(1, false);
}

void PageCache::EvictWritten(size_t room, bool anyClean) {
  // The dirty victims are written first (together, in offset order). A
  // failed write leaves them dirty and cached; the clean ones leave all the
  // same.
  const size_t wanted = static_cast<size_t>(list_.Size()) + room;
  const size_t limit = static_cast<size_t>(list_.Limit());
  list_.ChooseVictims(true, wanted > limit ? wanted - limit : 0, anyClean);
  dirty_.clear();
  for (Node* victim : list_.DirtyVictims()) dirty_.push_back(victim->page.get());
  try {
    WritePages(dirty_);
  } catch (...) {
    list_.ForgetDirtyRun();  // pages written before the failure stay, clean
    for (Node* victim : list_.CleanVictims()) Drop(victim);
    throw;
  }
  for (Node* victim : list_.CleanVictims()) Drop(victim);
  for (Node* victim : list_.DirtyVictims()) Drop(victim);
}

std::vector<uint32_t> PageCache::DirtyOffsets() const {
  std::vector<uint32_t> offsets;
  offsets.reserve(static_cast<size_t>(list_.Size()));
  for (const Node* n = list_.Front(); n; n = n->older)
    if (n->page->Dirty() && !n->page->Pinned()) offsets.push_back(n->page->Offset());
  return offsets;
}

const uint8_t* PageCache::PendingImage(uint32_t offset) {
  const TPage* page = nullptr;
  for (int slot = 0; slot < kIndexSlotCount && !page; ++slot)
    if (list_.Count(slot) != 0) page = Find(slot, offset);
  if (!page || !page->Dirty() || page->Pinned()) return nullptr;
  return images_.KeepPending(*page, offset);
}

void PageCache::FlushPages() {
  dirty_.clear();
  for (const Node* n = list_.Front(); n; n = n->older)
    if (n->page->Dirty() && !n->page->Pinned()) dirty_.push_back(n->page.get());
  list_.ForgetDirtyRun();  // the pages written stay, clean
  WritePages(dirty_);
}

void PageCache::WritePages(std::vector<TPage*>& dirty) {
  if (dirty.empty()) return;
  images_.SortPending();
  QuietClose forget([this] { images_.ForgetPending(); });  // used by this write or stale
  // The pending image of a page about to be written, which is clean from then on.
  auto takePending = [&](TPage* page) -> const uint8_t* {
    const uint8_t* kept = images_.PendingOf(*page);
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
                // A page alone with a pending image is written from there.
                const uint8_t* source = run.size() == 1 ? takePending(run[0]) : nullptr;
                if (!source) {
                  // Every byte is written by SaveToDiskImage before use. A
                  // larger buffer than before takes the place of the spare pages.
                  const size_t bytes = run.size() * kIndexPageSize;
                  if (bytes > writeBuffer_.capacity()) spares_.Clear();
                  writeBuffer_.ResizeUnset(bytes);
                  uint8_t* const buffer = writeBuffer_.data();
                  for (size_t k = 0; k < run.size(); ++k) {
                    uint8_t* const image = buffer + k * kIndexPageSize;
                    if (const uint8_t* kept = takePending(run[k])) {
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
                for (const TPage* page : run) images_.Writing(page->Offset());
                try {
                  store_.WritePageImages(run.front()->Offset(), source, static_cast<int>(run.size()));
                } catch (...) {
                  for (TPage* page : run) page->MarkDirty();
                  images_.WriteFailed();
                  throw;
                }
                for (const TPage* page : run) images_.Written(page->Offset());
              });
}

void PageCache::TrimPageCache() {
  if (!list_.Over()) return;
  // Never loses a change: clean pages only.
  list_.ChooseVictims(false, static_cast<size_t>(list_.Size() - list_.Limit()), true);
  for (Node* n : list_.CleanVictims()) Drop(n);
}

void PageCache::RestoreBounds() {
  // Only the pages that must leave are written, clean ones leaving first:
  // the rest, internal pages above all, stay cached even when dirty.
  if (list_.Over()) EvictWritten(0, true);
}

void PageCache::ClearPageCache() {
  list_.Clear();
  images_.Clear();
  undo_.Clear();
  list_.SetHolding(0);
}

void PageCache::BeginScope() {
  if (undo_.Begin()) list_.SetHolding(undo_.Serial());
}

void PageCache::EndScope() {
  undo_.End(spares_);
  list_.SetHolding(0);
}

void PageCache::CommitScope() {
  if (!undo_.Commit()) return;
  // A page appended in the scope was charged empty, one split or merged
  // before it shrank: charged again as they are now.
  if (list_.ByteBudget() != 0)
    undo_.ForEachCopiedOrAppended([this](int slot, uint32_t offset) {
      if (Node* node = list_.Find(slot, offset)) list_.Charge(node);
    });
  EndScope();
  // The write stands: a failed write here leaves the pages dirty for the
  // next flush, which reports it.
  try {
    RestoreBounds();
  } catch (...) {
  }
}

void PageCache::RollBackScope() {
  if (!InScope()) return;
  images_.ForgetPending();
  list_.SetHolding(0);
  undo_.RollBack(*this);
}

bool PageCache::ScopeDiskImage(uint32_t offset, uint8_t* image, bool& appended) const {
  appended = false;
  if (!InScope() || images_.SoleWriter()) return false;  // no encoding checks were made
  const ScopeUndo::Found found = undo_.FoundAs(offset);
  appended = found.state == ScopeUndo::Found::kAppended;
  if (found.state != ScopeUndo::Found::kClean) return false;
  // The image the page was read from, when still known, is the disk's as it
  // stands: nothing has written there since.
  const Node* node = list_.Find(found.slot, offset);
  if (node)
    if (const uint8_t* read = images_.ReadImage(node->loaded, offset)) {
      std::memcpy(image, read, kIndexPageSize);
      return true;
    }
  if (images_.OffDisk(offset)) return false;
  return undo_.EncodeAsFound(found, offset, node ? node->page.get() : nullptr, image);
}
