// TIndexFile: the check repair makes of the file before it rebuilds every
// index, so that it can tell whether the rebuild mended anything.
#include <utility>
#include <vector>

#include "engine/index/index_file.h"
#include "engine/varnel_engine_error.h"

namespace {

// A page still to visit: its offset, the keys its parent gives it, its depth.
struct Visit {
  uint32_t offset;
  uint32_t keys;
  int32_t depth;
};

}  // namespace

bool TIndexFile::TreeSound(int slot, uint32_t& keys) {
  keys = 0;
  const IndexDescriptor& d = header_.slots[slot];
  if (d.rootPage == 0) return true;
  if (d.keyLength == 0 || d.keyLength > kMaxStoredKeyLength) return false;
  IndexTree tree(cache_, slot, header_.slots[slot], header_.endOffset);
  std::vector<bool> seen(header_.endOffset / kIndexPageSize, false);
  std::vector<Visit> pending{{d.rootPage, 0, 0}};
  int32_t leafDepth = -1;
  while (!pending.empty()) {
    const Visit v = pending.back();
    pending.pop_back();
    const uint32_t page = v.offset / kIndexPageSize;
    if (page >= seen.size() || seen[page]) return false;
    seen[page] = true;
    // Reading the page checks its bytes and, below the root, its key total.
    TPage* p = cache_.GetPage(slot, v.offset, tree.Format(), header_.endOffset, v.keys);
    if (p->Count() == 0 || p->IsRoot() != (v.depth == 0)) return false;
    if (v.depth > 0 && p->TotalKeyCount() != v.keys) return false;
    if (p->IsLeaf()) {
      if (leafDepth >= 0 && leafDepth != v.depth) return false;
      leafDepth = v.depth;
      keys += static_cast<uint32_t>(p->Count());
      continue;
    }
    // The entries are copied out: p is not pinned across the next fetch.
    for (int i = p->Count(); i >= 1; --i) pending.push_back({p->ValueAt(i), p->KeyCountAt(i), v.depth + 1});
  }
  return true;
}

bool TIndexFile::FileSound() {
  if (!headerValid_ || GetFileSize() < header_.endOffset) return false;  // cut short
  try {
    uint32_t primary = 0;
    for (int s = 0; s <= header_.indexCount; ++s) {
      uint32_t keys = 0;
      if (!TreeSound(s, keys)) return false;
      if (s == 0) primary = keys;
      if (keys != primary) return false;  // one key per record in every index
    }
    uint32_t deleted = 0;
    if (!TreeSound(kDeletedSlot, deleted)) return false;
    if (primary != header_.recordCount) return false;
  } catch (const EVarnelEngineError& e) {
    if (e.ErrorCode() != ec::IndexPagesCorrupt) throw;
    return false;
  }
  return true;
}
