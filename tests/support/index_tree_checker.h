// Test support: an in-memory page store and a checker of one index's B+-tree.
//
// The checker walks the tree from the root and returns "" when it holds every
// invariant, else a description of the first fault: page types (one root of
// type 0 or 3), non-empty pages, key order inside pages and along the leaf
// chain, previous/next links both ways on every level, each internal key equal
// to its subtree's first key, exact subtree counts, compressed leaves within
// 4083 bytes, and the free-page list disjoint from the reachable pages.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/index/index_tree.h"
#include "engine/format/key_encoding.h"

namespace index_test {

using Key = std::vector<uint8_t>;  // a key's bytes

struct IndexError : std::runtime_error {
  explicit IndexError(EngineErrorCode c) : std::runtime_error("index error"), code(c) {}
  EngineErrorCode code;
};

// Pages kept in a map; a page never written reads as zeros. Can fail the Nth
// read or write from the moment it is armed.
class MemoryPageStore : public PageStore {
 public:
  void ReadPageImage(uint32_t offset, uint8_t* image) override {
    ++reads;
    if (failRead > 0 && --failRead == 0) throw IndexError(ec::ReadError);
    auto it = pages.find(offset);
    if (it == pages.end()) std::memset(image, 0, kIndexPageSize);
    else std::memcpy(image, it->second.data(), kIndexPageSize);
  }
  void WritePageImages(uint32_t offset, const uint8_t* images, int count) override {
    ++writes;
    if (failWrite > 0 && --failWrite == 0) throw IndexError(ec::WriteError);
    for (int i = 0; i < count; ++i)
      pages[offset + static_cast<uint32_t>(i) * kIndexPageSize].assign(
          images + static_cast<size_t>(i) * kIndexPageSize,
          images + static_cast<size_t>(i + 1) * kIndexPageSize);
    writeSizes.push_back(static_cast<size_t>(count) * kIndexPageSize);
  }
  [[noreturn]] void RaiseIndexError(EngineErrorCode code) override { throw IndexError(code); }

  std::map<uint32_t, std::vector<uint8_t>> pages;
  int reads = 0, writes = 0;
  int failRead = 0, failWrite = 0;  // fail the Nth call from now (0: never)
  std::vector<size_t> writeSizes;
};

struct TreeView {
  std::vector<std::vector<uint8_t>> keys;  // leaf keys in chain order
  std::vector<uint32_t> records;
  std::set<uint32_t> pages;  // reachable pages
};

class TreeChecker {
 public:
  explicit TreeChecker(IndexTree& tree) : tree_(tree), k_(tree.Format().keyLength) {}

  // "" when the tree is sound; view receives its keys and pages.
  std::string Check(TreeView& view) {
    view = TreeView{};
    levels_.clear();
    if (tree_.Root() == 0) return CheckFreeList(view);
    uint32_t count = 0;
    std::vector<uint8_t> first;
    std::string err = Walk(tree_.Root(), 0, view, count, first);
    if (!err.empty()) return err;
    for (size_t level = 0; level < levels_.size(); ++level) {
      const auto& pages = levels_[level];
      for (size_t i = 0; i < pages.size(); ++i) {
        uint32_t wantPrev = i == 0 ? 0 : pages[i - 1].offset;
        uint32_t wantNext = i + 1 == pages.size() ? 0 : pages[i + 1].offset;
        if (pages[i].prev != wantPrev || pages[i].next != wantNext)
          return "bad level links at page " + std::to_string(pages[i].offset);
      }
    }
    for (size_t i = 1; i < view.keys.size(); ++i)
      if (Cmp(view.keys[i - 1], view.keys[i]) >= 0) return "leaf chain out of order";
    return CheckFreeList(view);
  }

 private:
  struct Seen {
    uint32_t offset, prev, next;
  };
  int Cmp(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const {
    return CompareBytes(a.data(), b.data(), k_, tree_.Format().descending ? 1 : 0);
  }

  std::string Walk(uint32_t offset, size_t depth, TreeView& view, uint32_t& count,
                   std::vector<uint8_t>& firstKey) {
    if (depth > 64) return "tree too deep";
    if (!view.pages.insert(offset).second) return "page reached twice: " + std::to_string(offset);
    TPage* page = tree_.GetPage(offset);
    // Copy what is needed: later fetches may evict the page.
    uint8_t type = page->PageType();
    int n = page->Count();
    bool leaf = page->IsLeaf();
    if ((depth == 0) != (type == kInternalRoot || type == kLeafRoot)) return "bad page type";
    if (n == 0) return "empty page " + std::to_string(offset);
    if (page->Compressed() && page->BytesUsed() > kPageEntryBytes) return "compressed page too full";
    if (!page->Compressed() && n > page->Capacity()) return "page over capacity";
    if (levels_.size() <= depth) levels_.resize(depth + 1);
    levels_[depth].push_back(Seen{offset, page->PrevPage(), page->NextPage()});
    std::vector<std::vector<uint8_t>> keys;
    std::vector<uint32_t> values, counts;
    for (int i = 1; i <= n; ++i) {
      keys.emplace_back(page->KeyAt(i), page->KeyAt(i) + k_);
      values.push_back(page->ValueAt(i));
      counts.push_back(page->KeyCountAt(i));
    }
    for (int i = 1; i < n; ++i)
      if (Cmp(keys[static_cast<size_t>(i - 1)], keys[static_cast<size_t>(i)]) >= 0) return "page out of order";
    firstKey = keys.front();
    if (leaf) {
      for (int i = 0; i < n; ++i) {
        view.keys.push_back(keys[static_cast<size_t>(i)]);
        view.records.push_back(values[static_cast<size_t>(i)]);
      }
      count = static_cast<uint32_t>(n);
      return "";
    }
    count = 0;
    for (int i = 0; i < n; ++i) {
      uint32_t sub = 0;
      std::vector<uint8_t> subFirst;
      std::string err = Walk(values[static_cast<size_t>(i)], depth + 1, view, sub, subFirst);
      if (!err.empty()) return err;
      if (sub != counts[static_cast<size_t>(i)]) return "wrong subtree count under " + std::to_string(offset);
      if (subFirst != keys[static_cast<size_t>(i)]) return "internal key is not its subtree's first key";
      count += sub;
    }
    return "";
  }

  std::string CheckFreeList(const TreeView& view) {
    std::set<uint32_t> seen;
    for (uint32_t at = tree_.FreeHead(); at != 0; at = tree_.GetPage(at)->NextPage()) {
      if (view.pages.count(at)) return "free page " + std::to_string(at) + " is in the tree";
      if (!seen.insert(at).second) return "free list cycle";
    }
    return "";
  }

  IndexTree& tree_;
  uint16_t k_;
  std::vector<std::vector<Seen>> levels_;
};

}  // namespace index_test
