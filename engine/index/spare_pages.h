// SparePages: pages the page cache let go, kept for their entry storage: a
// page read or copied next takes one rather than allocating its entries
// anew.
//
// Invariants:
// 1. A spare page's contents are stale: only its storage is used, and a page
//    handed out is overwritten whole (NewPage, CopyOf).
// 2. At most kKept pages; a page recycled from the list joins only while
//    fewer than kRecycled are kept.
//
// Ownership: owns the spare pages; a page handed out is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/index/tree_page.h"

class SparePages {
 public:
  // A page that left the cache: a page or two kept for the next read saves
  // allocating its entries anew.
  void Recycle(std::unique_ptr<TPage>&& page) {
    if (pages_.size() < kRecycled) pages_.push_back(std::move(page));
  }
  // A copy a write scope no longer needs. Either leaves page as it is when
  // the spares are full.
  void Keep(std::unique_ptr<TPage>&& page) {
    if (pages_.size() < kKept) pages_.push_back(std::move(page));
  }
  // A new page, on a spare page's storage when there is one (bytes: the
  // entry storage it is likely to need).
  std::unique_ptr<TPage> NewPage(const PageFormat& format, uint32_t offset, size_t bytes);
  // A copy of page, on a spare page's storage when there is one.
  std::unique_ptr<TPage> CopyOf(const TPage& page);
  // Gives the storage back (a larger buffer takes its place).
  void Clear() { pages_.clear(); }

 private:
  static constexpr size_t kRecycled = 2;
  static constexpr size_t kKept = 16;
  // A spare page whose storage best holds bytes, or nullptr.
  std::unique_ptr<TPage> Take(size_t bytes);

  std::vector<std::unique_ptr<TPage>> pages_;
};
