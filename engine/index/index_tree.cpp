/*
 * Looks up, inserts and removes keys in a B+-tree whose internal entries hold the first key and
 * the key count of the subtree below them. An insert or removal first descends to one leaf, then
 * adjusts the counts along that path, edits the leaf and repairs the pages from the leaf upwards.
 * Splits take pages from the free list or the end of the file, and emptied or merged pages go back
 * to the free list. The root and the free list head live in the caller's descriptor, so both may
 * differ after any change.
 */
#include "engine/index/index_tree.h"

#include <cstdlib>
#include <vector>

// The format is copied here once, while the descriptor and end offset stay references, so root,
// free list and file growth show up directly in the caller's variables.
IndexTree::IndexTree(PageCache& cache, int slot, IndexDescriptor& descriptor, uint32_t& endOffset)
    : cache_(cache), slot_(slot), descriptor_(descriptor), endOffset_(endOffset) {
  format_.keyLength = descriptor.keyLength;
  format_.descending = descriptor.descending == 1;
  format_.leafCompression = descriptor.leafCompression != 0;
}

TPage* IndexTree::GetPage(uint32_t offset) {
  if (format_.keyLength == 0) Raise(ec::IndexPagesCorrupt);
  return cache_.GetPage(slot_, offset, format_, endOffset_);
}

TPage* IndexTree::GetReachedPage(uint32_t offset) {
  TPage* page = GetPage(offset);
  if (page->Count() == 0) Raise(ec::IndexPagesCorrupt);
  return page;
}

TPage* IndexTree::GetChildPage(const TPage& parent, int entry) {
  if (format_.keyLength == 0) Raise(ec::IndexPagesCorrupt);
  // The entry's count goes along as the expected total. The cache compares it only when it reads
  // the page from the file, and a count of 0 skips the comparison.
  TPage* page = cache_.GetPage(slot_, parent.ValueAt(entry), format_, endOffset_, parent.KeyCountAt(entry));
  if (page->Count() == 0) Raise(ec::IndexPagesCorrupt);
  return page;
}

TPage* IndexTree::AllocatePage() {
  TPage* page;
  uint32_t offset = descriptor_.freePageHead;
  if (offset != 0) {
    // Free pages may be empty, so this uses GetPage; GetReachedPage would reject them.
    page = GetPage(offset);
    uint32_t next = page->NextPage();
    // A page linked to itself would stay at the head and be handed out again while in use.
    if (next == offset) Raise(ec::IndexPagesCorrupt);
    descriptor_.freePageHead = next;
  } else {
    if (static_cast<uint64_t>(endOffset_) + kIndexPageSize > kIndexFileLimit) Raise(ec::IndexLimits);
    page = cache_.AppendPage(slot_, endOffset_, format_);
    endOffset_ += kIndexPageSize;
  }
  page->Reset();
  page->MarkDirty();
  return page;
}

// Pushes the page on the front of the free list through its next link. This overwrites the page's
// chain links, so a page with neighbours must go through Unlink first.
void IndexTree::ReleasePage(TPage* page) {
  page->SetPrevPage(0);
  page->SetNextPage(descriptor_.freePageHead);
  page->MarkDirty();
  descriptor_.freePageHead = page->Offset();
}

namespace {

// Only kInsert changes the search, to the position after which the key belongs; the other two both
// look for the exact key.
enum class Descent { kExact, kInsert, kDelete };

}  // namespace

// Walks from the root to the leaf for key, recording page and entry per level
// and pinning each page. Checks page types on the way.
static bool DescendPath(IndexTree& tree, const uint8_t* key, Descent kind,
                        PagePath& path, PinList& pins) {
  TPage* page = tree.GetReachedPage(tree.Root());
  for (int32_t depth = 0;; ++depth) {
    // No path can be deeper than the file has pages, so child offsets that form a loop end here.
    if (depth > tree.PageLimit()) tree.Raise(ec::IndexPagesCorrupt);
    bool rootType = page->PageType() == kInternalRoot || page->PageType() == kLeafRoot;
    if (rootType != (depth == 0)) tree.Raise(ec::IndexPagesCorrupt);
    // Pinned before the child is fetched, because loading the child may evict unpinned pages.
    pins.emplace_back(page);
    bool found = false;
    if (kind == Descent::kInsert) page->FindInsertPosition(key);
    else found = page->FindExact(key);
    int pos = page->Cursor();
    if (page->IsLeaf()) {
      path.emplace_back(page, pos);
      return found;
    }
    // A key below everything on an internal page still needs a child, so it goes to the first one.
    // On a leaf, position 0 is kept and means insert before entry 1.
    if (pos < 1) pos = 1;
    path.emplace_back(page, pos);
    page = tree.GetChildPage(*page, pos);
  }
}

bool IndexTree::KeyExists(const uint8_t* key) {
  if (Root() == 0) return false;
  PathArena arena;
  PagePath path(&arena.resource);
  PinList pins(&arena.resource);
  path.reserve(16);
  pins.reserve(16);
  return DescendPath(*this, key, Descent::kExact, path, pins);
}

uint32_t IndexTree::KeyCount() {
  if (Root() == 0) return 0;
  return GetReachedPage(Root())->TotalKeyCount();
}

// Copies each page's first key into the parent entry that leads to it. It stops once that entry is
// not the parent's first, since the parent's own first key is then unchanged. The page at depth
// must not be empty.
void IndexTree::FixParentKeys(Steps& path, int depth) {
  for (int d = depth; d > 0; --d) {
    Step& parent = path[static_cast<size_t>(d - 1)];
    parent.page->SetKeyAt(parent.idx, path[static_cast<size_t>(d)].page->KeyAt(1));
    if (parent.idx != 1) break;
  }
}

void IndexTree::StepsCounting(const PagePath& raw, Steps& path, int delta) {
  path.reserve(raw.size());
  for (auto& [page, idx] : raw) path.push_back(Step{page, idx});
  const int leafDepth = static_cast<int>(path.size()) - 1;
  for (int d = 0; d < leafDepth; ++d) {
    Step& s = path[static_cast<size_t>(d)];
    // A delta of -1 becomes the largest unsigned value and the addition wraps, so a count of 5
    // becomes 4.
    s.page->SetKeyCountAt(s.idx, s.page->KeyCountAt(s.idx) + static_cast<uint32_t>(delta));
  }
}

void IndexTree::InsertKey(const uint8_t* key, uint32_t recordNumber) {
  if (Root() == 0) {
    TPage* page = AllocatePage();
    Pinned<TPage> pin(page);
    page->SetPageType(kLeafRoot);
    page->SetCursor(0);
    page->InsertKeyAfterCursor(key);
    page->SetValueAt(1, recordNumber);
    descriptor_.rootPage = page->Offset();
    return;
  }
  PathArena arena;
  PagePath raw(&arena.resource);
  PinList pins(&arena.resource);
  // The arena does not reuse the space a growing vector leaves behind, so room is reserved up
  // front.
  raw.reserve(16);
  pins.reserve(64);
  DescendPath(*this, key, Descent::kInsert, raw, pins);
  // The pages the splits may need must fit before anything changes.
  if (descriptor_.freePageHead == 0) {
    uint64_t needed = 0;
    for (size_t d = raw.size(); d-- > 0;) {
      TPage* p = raw[d].first;
      // A compressed page is judged by the worst case, a new key that shares no prefix and is
      // stored whole with its 6 further bytes.
      bool full = p->Compressed() ? p->BytesUsed() + p->KeyLength() + 6 > kPageEntryBytes
                                  : p->Count() + 1 > p->Capacity();
      if (!full) break;
      // Splitting the root takes a right half and a new root; any other split takes one page.
      // Three full levels need 1 + 1 + 2 = 4 pages.
      needed += d == 0 ? 2 : 1;
    }
    if (static_cast<uint64_t>(endOffset_) + needed * kIndexPageSize > kIndexFileLimit)
      Raise(ec::IndexLimits);
  }
  Steps path(&arena.resource);
  StepsCounting(raw, path, 1);
  TPage* leaf = path.back().page;
  leaf->SetCursor(path.back().idx);
  leaf->InsertEntryAfterCursor(key, recordNumber, 0);
  path.back().idx = leaf->Cursor();
  // A new smallest key on the leaf makes the parent's copy of the first key stale. This is mended
  // before splitting, while the path still matches the tree.
  if (leaf->Cursor() == 1) FixParentKeys(path, static_cast<int>(path.size()) - 1);
  SplitUpwards(path);
}

void IndexTree::SplitUpwards(Steps& path) {
  for (int d = static_cast<int>(path.size()) - 1; d >= 0 && path[static_cast<size_t>(d)].page->Overflows(); --d) {
    TPage* page = path[static_cast<size_t>(d)].page;
    TPage* right = AllocatePage();
    Pinned<TPage> rightPin(right);
    const int n = page->Count();
    int keep = (n + 1) / 2;
    if (page->Compressed()) {
      // Balance by encoded bytes: the right page's first key is stored whole.
      const int k = page->KeyLength();
      std::vector<int> size(static_cast<size_t>(n) + 1, 0), sum(static_cast<size_t>(n) + 1, 0);
      for (int i = 1; i <= n; ++i) {
        // With 20-byte keys, an entry sharing 15 bytes with the one before takes 20 - 15 + 6 = 11
        // bytes, while the first takes 26.
        size[i] = i == 1 ? k + 6 : k - page->PrefixAt(i) + 6;
        sum[i] = sum[i - 1] + size[i];
      }
      auto left = [&](int m) { return sum[m]; };
      // Entry m + 1 becomes the right page's first and loses its prefix. For sizes 16, 8, 8, 8
      // with 10-byte keys, keeping 2 gives 24 bytes left and 16 + 8 = 24 right.
      auto rightBytes = [&](int m) { return k + 6 + (sum[n] - sum[m + 1]); };
      while (left(keep) > kPageEntryBytes && keep > 1) --keep;
      while (rightBytes(keep) > kPageEntryBytes && keep < n - 1) ++keep;
      if (left(keep) > kPageEntryBytes || rightBytes(keep) > kPageEntryBytes) Raise(ec::IndexPagesCorrupt);
    }
    uint8_t type = page->IsLeaf() ? kLeafPage : kInternalPage;
    right->AppendEntries(*page, keep + 1, n - keep);
    page->DropLast(n - keep);
    page->SetPageType(type);
    right->SetPageType(type);
    right->SetPrevPage(page->Offset());
    right->SetNextPage(page->NextPage());
    // The old right neighbour must point back to the new page, or later link checks in Unlink and
    // PinnedSibling would fail.
    if (page->NextPage() != 0) GetReachedPage(page->NextPage())->SetPrevPage(right->Offset());
    page->SetNextPage(right->Offset());
    // The old root stays in place as the left half, and a new root with two entries goes above it.
    // This is how the tree gains a level.
    if (d == 0) {
      TPage* root = AllocatePage();
      Pinned<TPage> rootPin(root);
      root->SetPageType(kInternalRoot);
      root->SetCursor(0);
      root->InsertKeyAfterCursor(page->KeyAt(1));
      root->SetValueAt(1, page->Offset());
      root->SetKeyCountAt(1, page->TotalKeyCount());
      root->InsertKeyAfterCursor(right->KeyAt(1));
      root->SetValueAt(2, right->Offset());
      root->SetKeyCountAt(2, right->TotalKeyCount());
      descriptor_.rootPage = root->Offset();
      return;
    }
    Step& parent = path[static_cast<size_t>(d - 1)];
    // The old entry's count is shared out between the halves: 9 keys become 5 here and 4 in the
    // new entry. The parent's total stays the same, so higher counts need no change.
    parent.page->SetKeyCountAt(parent.idx, page->TotalKeyCount());
    parent.page->SetCursor(parent.idx);
    parent.page->InsertEntryAfterCursor(right->KeyAt(1), right->Offset(), right->TotalKeyCount());
  }
}

void IndexTree::RemoveKey(const uint8_t* key) {
  if (Root() == 0) Raise(ec::KeyNotFound);
  PathArena arena;
  PagePath raw(&arena.resource);
  PinList pins(&arena.resource);
  raw.reserve(16);
  pins.reserve(64);
  // The key must be found before StepsCounting runs, or a miss would leave the counts one too low.
  if (!DescendPath(*this, key, Descent::kDelete, raw, pins)) Raise(ec::KeyNotFound);
  Steps path(&arena.resource);
  StepsCounting(raw, path, -1);
  TPage* leaf = path.back().page;
  leaf->SetCursor(path.back().idx);
  leaf->RemoveCurrentEntry();
  RemoveFixUp(path, pins);
}

// Takes the page out of its level's chain, checking that each neighbour points back to it before
// changing that neighbour's link.
void IndexTree::Unlink(TPage* page) {
  uint32_t prev = page->PrevPage(), next = page->NextPage();
  if (prev != 0) {
    TPage* p = GetReachedPage(prev);
    if (p->NextPage() != page->Offset()) Raise(ec::IndexPagesCorrupt);
    p->SetNextPage(next);
  }
  if (next != 0) {
    TPage* n = GetReachedPage(next);
    if (n->PrevPage() != page->Offset()) Raise(ec::IndexPagesCorrupt);
    n->SetPrevPage(prev);
  }
  page->SetPrevPage(0);
  page->SetNextPage(0);
}

// The caller makes sure the sibling exists: idx above 1 for the left one, below the entry count of
// up for the right one.
TPage* IndexTree::PinnedSibling(TPage* up, int idx, const TPage* page, bool left, PinList& pins) {
  TPage* sibling = GetReachedPage(up->ValueAt(left ? idx - 1 : idx + 1));
  pins.emplace_back(sibling);
  const uint32_t link = left ? sibling->NextPage() : sibling->PrevPage();
  if (link != page->Offset() || sibling->IsLeaf() != page->IsLeaf()) Raise(ec::IndexPagesCorrupt);
  return sibling;
}

void IndexTree::MergeInto(TPage* sibling, TPage* page, bool left) {
  const int n = page->Count();
  if (left)
    sibling->AppendEntries(*page, 1, n);
  else
    sibling->PrependEntries(*page, 1, n);
  page->DropLast(n);
  Unlink(page);
  ReleasePage(page);
}

// Climbs from the leaf after a removal. Each round drops an empty page, merges or evens out an
// underfull one, or stops; dropping or merging removes a parent entry, so the parent is looked at
// next.
void IndexTree::RemoveFixUp(Steps& path, PinList& pins) {
  int d = static_cast<int>(path.size()) - 1;
  bool firstRemoved = path.back().idx == 1;
  for (;;) {
    TPage* page = path[static_cast<size_t>(d)].page;
    if (page->Count() > 0 && firstRemoved && d > 0) FixParentKeys(path, d);
    if (d == 0) {
      if (page->Count() == 0) {
        ReleasePage(page);
        descriptor_.rootPage = 0;
      } else if (!page->IsLeaf() && page->Count() == 1) {
        // A root with one child adds nothing, so the child takes its place and the tree loses a
        // level.
        TPage* child = GetReachedPage(page->ValueAt(1));
        pins.emplace_back(child);
        ReleasePage(page);
        child->SetPageType(child->IsLeaf() ? kLeafRoot : kInternalRoot);
        child->SetPrevPage(0);
        child->SetNextPage(0);
        descriptor_.rootPage = child->Offset();
      }
      return;
    }
    Step& parent = path[static_cast<size_t>(d - 1)];
    TPage* up = parent.page;
    const int idx = parent.idx;
    if (page->Count() == 0) {
      Unlink(page);
      ReleasePage(page);
      up->SetCursor(idx);
      up->RemoveCurrentEntry();
      firstRemoved = idx == 1;
      --d;
      continue;
    }
    // Compressed pages are never merged or evened out; they leave the tree only when empty.
    if (page->Compressed() || page->Count() >= page->Capacity() / 2) return;
    const int n = page->Count();
    if (idx > 1) {
      TPage* left = PinnedSibling(up, idx, page, true, pins);
      // The strict comparison leaves at least one free entry after a merge. At capacity 10, pages
      // of 4 and 5 merge, but 4 and 6 are evened out to 5 and 5.
      if (page->Capacity() > n + left->Count()) {
        MergeInto(left, page, true);
        up->SetKeyCountAt(idx - 1, left->TotalKeyCount());
        up->SetCursor(idx);
        up->RemoveCurrentEntry();
        firstRemoved = false;
        --d;
        continue;
      }
      const int t = left->Count() + n;
      const int keep = (t + 1) / 2;
      const int move = left->Count() - keep;
      page->PrependEntries(*left, keep + 1, move);
      left->DropLast(move);
      up->SetKeyAt(idx, page->KeyAt(1));
      up->SetKeyCountAt(idx, page->TotalKeyCount());
      up->SetKeyCountAt(idx - 1, left->TotalKeyCount());
      return;
    }
    if (idx < up->Count()) {
      TPage* right = PinnedSibling(up, idx, page, false, pins);
      if (page->Capacity() > n + right->Count()) {
        MergeInto(right, page, false);
        // The right page now starts with the merged entries, so its parent key must be lowered
        // before the entry for the emptied page goes.
        up->SetKeyAt(idx + 1, right->KeyAt(1));
        up->SetKeyCountAt(idx + 1, right->TotalKeyCount());
        up->SetCursor(idx);
        up->RemoveCurrentEntry();
        firstRemoved = idx == 1;
        --d;
        continue;
      }
      const int t = n + right->Count();
      // Always at least 1: the page is below half capacity and both together reach capacity. With
      // 4 and 7 entries at capacity 10, one moves, leaving 5 and 6.
      const int take = t / 2 - n;
      page->AppendEntries(*right, 1, take);
      right->DropFirst(take);
      up->SetKeyCountAt(idx, page->TotalKeyCount());
      up->SetKeyAt(idx + 1, right->KeyAt(1));
      up->SetKeyCountAt(idx + 1, right->TotalKeyCount());
      return;
    }
    return;  // no sibling under this parent: stays underfull, never empty
  }
}

void IndexTree::Raise(EngineErrorCode code) {
  cache_.Store().RaiseIndexError(code);
  std::abort();  // the store never returns
}
