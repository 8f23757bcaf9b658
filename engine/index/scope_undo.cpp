#include "engine/index/scope_undo.h"

#include <utility>

void ScopeUndo::End(SparePages& spares) {
  depth_ = 0;
  for (Undo& u : undo_)
    if (u.image) spares.Keep(std::move(u.image));
  undo_.clear();
  removedKeys_.clear();
}

void ScopeUndo::Clear() {
  depth_ = 0;
  undo_.clear();
  removedKeys_.clear();
}

void ScopeUndo::Revert(TPage& page, const Undo& undo) const {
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

void ScopeUndo::RollBack(UndoTarget& target) {
  if (depth_ == 0) return;
  depth_ = 0;  // the changes below are not the scope's
  std::vector<Undo> undo = std::move(undo_);
  undo_.clear();
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    switch (it->kind) {
      case UndoKind::kCount:
      case UndoKind::kInserted:
      case UndoKind::kRemoved:
        // The scope kept the page cached.
        if (TPage* page = target.CachedPage(it->slot, it->offset)) Revert(*page, *it);
        break;
      case UndoKind::kAppended:
        target.DropPage(it->slot, it->offset);
        break;
      case UndoKind::kImage: {
        std::unique_ptr<TPage> image = std::move(it->image);
        image->MarkDirty();  // the next flush overwrites whatever reached the disk
        while (image->Pinned()) image->Unpin();
        target.PutBack(it->slot, std::move(image));
        break;
      }
    }
  }
  removedKeys_.clear();
}

bool ScopeUndo::EncodeAsFound(const Found& found, uint32_t offset, const TPage* cached, uint8_t* image) const {
  const Undo& u = undo_[found.first];
  if (u.kind == UndoKind::kImage) return u.image->EncodeImage(image);
  // Counts or entries changed first: the page from its first full image,
  // else as cached now, with those changes taken back (latest first).
  auto ofPage = [&](const Undo& v) { return v.offset == offset && v.slot == u.slot; };
  size_t full = found.first;
  while (full < undo_.size() && !(ofPage(undo_[full]) && undo_[full].kind == UndoKind::kImage)) ++full;
  const TPage* base = full < undo_.size() ? undo_[full].image.get() : cached;
  if (!base) return false;
  // Rebuilt in a page kept for it (its storage reused).
  if (!scratch_) scratch_ = std::make_unique<TPage>(*base);
  else *scratch_ = *base;
  TPage& page = *scratch_;
  page.Unwatch();
  for (size_t i = full; i-- > found.first;)
    if (ofPage(undo_[i])) Revert(page, undo_[i]);
  return page.EncodeImage(image);
}
