// SlotList: pointers to objects, in no order, where each object keeps its own
// place in the list (the member Slot, -1 while not listed), so that adding
// and removing take one step however long the list is. The caches use it for
// their changed entries, which a flush needs without walking the cache.
//
// Ownership: the list owns nothing; an object must leave it before it dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <class T, int32_t T::*Slot>
class SlotList {
 public:
  void Add(T& item) {
    if (item.*Slot >= 0) return;
    item.*Slot = static_cast<int32_t>(items_.size());
    items_.push_back(&item);
  }
  void Remove(T& item) {
    if (item.*Slot < 0) return;
    T* last = items_.back();
    items_[static_cast<size_t>(item.*Slot)] = last;
    last->*Slot = item.*Slot;
    items_.pop_back();
    item.*Slot = -1;
  }
  // Forgets every object (their places are reset) and frees the storage.
  void Clear() {
    for (T* item : items_) item->*Slot = -1;
    std::vector<T*>().swap(items_);
  }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<T*>& Items() const { return items_; }

 private:
  std::vector<T*> items_;
};
