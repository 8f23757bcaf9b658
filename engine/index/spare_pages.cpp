#include "engine/index/spare_pages.h"

#include <cstddef>
#include <utility>

std::unique_ptr<TPage> SparePages::Take(size_t bytes) {
  if (pages_.empty()) return nullptr;
  // One that holds bytes without growing and without much to spare, else
  // the largest one too small (it grows to fit), else none: a cached page's
  // room counts against the cache's byte budget.
  const size_t roomy = bytes + bytes / 4 + 64;
  const size_t none = pages_.size();
  size_t best = none, small = none, large = none;
  for (size_t i = 0; i < pages_.size(); ++i) {
    const size_t capacity = pages_[i]->StorageCapacity();
    if (capacity >= bytes && capacity <= roomy) {
      best = i;
      break;
    }
    if (capacity < bytes) {
      if (small == none || capacity > pages_[small]->StorageCapacity()) small = i;
    } else if (large == none || capacity > pages_[large]->StorageCapacity()) {
      large = i;
    }
  }
  if (best == none) best = small;
  if (best == none) {
    // Only larger ones: the largest goes, making way for spares that fit.
    if (large != none) pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(large));
    return nullptr;
  }
  std::swap(pages_[best], pages_.back());
  std::unique_ptr<TPage> page = std::move(pages_.back());
  pages_.pop_back();
  return page;
}

std::unique_ptr<TPage> SparePages::NewPage(const PageFormat& format, uint32_t offset, size_t bytes) {
  std::unique_ptr<TPage> page = Take(bytes);
  if (!page) return std::make_unique<TPage>(format, offset);
  const TPage fresh(format, offset);
  *page = fresh;  // a copy: the entry storage is kept
  return page;
}

std::unique_ptr<TPage> SparePages::CopyOf(const TPage& page) {
  std::unique_ptr<TPage> copy = Take(page.StorageSize());
  if (copy) *copy = page;
  else copy = std::make_unique<TPage>(page);
  return copy;
}
