// ScopeUndo: the undo of a write scope's page changes. A write scope groups
// the key operations and header changes of one record write; scopes nest,
// and only the outermost one counts.
//
// For each change the scope keeps the least that takes it back: a copy of a
// page the first time it changes otherwise; a changed subtree count, the old
// count; an inserted entry, its position; a removed entry, its key, value
// and count; an appended page, its offset. RollBack takes them back, latest
// first, so that a page's first copy is the one that stays and each change
// is taken back from the page it was made to.
//
// Invariants:
// 1. Entries exist only from the outermost scope's Begin to its End,
//    RollBack or Clear, in the order the changes were made.
// 2. serial_ is not 0 once a scope began (0 marks a page never watched), and
//    a page watched for the current scope carries it.
// 3. A page's first entry tells how the scope found the page: a kImage entry
//    holds a copy of it then (unwatched), the other kinds its dirty flag then.
// 4. A kRemoved entry's key is the page's key length of bytes at its `key`
//    in removedKeys_.
//
// Ownership: owns its entries and their page copies; the target of RollBack
// and the spares of End are borrowed for the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/index/spare_pages.h"
#include "engine/index/tree_page.h"

// The cache a roll back puts the pages back into.
class UndoTarget {
 public:
  // The cached page of slot at offset, or nullptr.
  virtual TPage* CachedPage(int slot, uint32_t offset) = 0;
  // Drops the cached page of slot at offset, if any.
  virtual void DropPage(int slot, uint32_t offset) = 0;
  // image (dirty, unpinned) takes the place of the cached page of slot at its
  // offset, or is cached anew.
  virtual void PutBack(int slot, std::unique_ptr<TPage> image) = 0;

 protected:
  ~UndoTarget() = default;
};

class ScopeUndo {
 public:
  bool InScope() const { return depth_ > 0; }
  uint32_t Serial() const { return serial_; }
  // The page is watched for the current scope.
  bool Watching(const TPage& page) const { return InScope() && page.WatchSerial() == serial_; }

  // True when this began the outermost scope (with a new serial).
  bool Begin() {
    if (depth_++ > 0) return false;
    if (++serial_ == 0) serial_ = 1;  // 0 marks a page never watched
    return true;
  }
  // True when this ended the outermost scope: End follows.
  bool Commit() { return depth_ > 0 && --depth_ == 0; }
  // Forgets the entries; their copies go to spares.
  void End(SparePages& spares);
  // Takes every change back into target and ends the scope.
  void RollBack(UndoTarget& target);
  // Forgets everything, the scope included.
  void Clear();

  // --- changes, each before it is made ---
  // copy: the page as it is now.
  void NoteCopy(int slot, std::unique_ptr<TPage> copy) {
    copy->Unwatch();
    const uint32_t offset = copy->Offset();
    undo_.push_back({UndoKind::kImage, slot, offset, std::move(copy)});
  }
  void NoteAppended(int slot, uint32_t offset) { undo_.push_back({UndoKind::kAppended, slot, offset, nullptr}); }
  // The subtree count of entry, count, is about to change.
  void NoteCount(int slot, const TPage& page, int entry, uint32_t count) {
    undo_.push_back({UndoKind::kCount, slot, page.Offset(), nullptr, entry, count, page.Dirty()});
  }
  // An entry is about to be inserted at entry.
  void NoteInserted(int slot, const TPage& page, int entry) {
    undo_.push_back({UndoKind::kInserted, slot, page.Offset(), nullptr, entry, 0, page.Dirty()});
  }
  // The entry at entry is about to be removed.
  void NoteRemoved(int slot, const TPage& page, int entry) {
    const size_t key = removedKeys_.size();
    removedKeys_.insert(removedKeys_.end(), page.KeyAt(entry), page.KeyAt(entry) + page.KeyLength());
    try {
      undo_.push_back({UndoKind::kRemoved, slot, page.Offset(), nullptr, entry, page.KeyCountAt(entry), page.Dirty(),
                       page.ValueAt(entry), key});
    } catch (...) {
      removedKeys_.resize(key);
      throw;
    }
  }

  // Calls f(slot, offset) for each page copied or appended in the scope.
  template <typename F>
  void ForEachCopiedOrAppended(F&& f) const {
    for (const Undo& u : undo_)
      if (u.kind == UndoKind::kAppended || u.kind == UndoKind::kImage) f(u.slot, u.offset);
  }

  // How the scope found the page at offset.
  struct Found {
    enum State : uint8_t { kUnchanged, kAppended, kDirty, kClean } state = kUnchanged;
    int slot = 0;
    size_t first = 0;  // its first entry
  };
  Found FoundAs(uint32_t offset) const {
    // The first entry for the offset tells how the scope found the page.
    size_t first = 0;
    while (first < undo_.size() && undo_[first].offset != offset) ++first;
    if (first == undo_.size()) return {};
    const Undo& u = undo_[first];
    if (u.kind == UndoKind::kAppended) return {Found::kAppended, u.slot, first};
    const bool dirty = u.kind == UndoKind::kImage ? u.image->Dirty() : u.wasDirty;
    return {dirty ? Found::kDirty : Found::kClean, u.slot, first};
  }
  // The image of a page found clean (found.state kClean) as the scope found
  // it: its first copy, else cached (the page as cached now, nullptr when
  // not) with the scope's changes taken back. False when it does not encode
  // or there is nothing to start from.
  bool EncodeAsFound(const Found& found, uint32_t offset, const TPage* cached, uint8_t* image) const;

 private:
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

  // Takes back one kCount, kInserted or kRemoved change of page.
  void Revert(TPage& page, const Undo& undo) const;

  int depth_ = 0;
  uint32_t serial_ = 0;  // of the outermost scope
  std::vector<Undo> undo_;
  std::vector<uint8_t> removedKeys_;  // the keys of kRemoved entries, one after the other
  mutable std::unique_ptr<TPage> scratch_;  // EncodeAsFound's page, its storage reused
};
