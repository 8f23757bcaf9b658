// RecentList: a few values by key, the most recently used first, for the
// pages a document or a view keeps drawn; the oldest go first when fewer are
// to be kept. Header-only.
//
//   RecentList<int, ReportPage> held;
//   if (ReportPage* page = held.Find(index)) return *page;  // now the latest
//   held.Add(index, LayOut(index));
//   held.Keep(4);
#pragma once

#include <cstddef>
#include <deque>
#include <utility>

template <class Key, class Value>
class RecentList {
 public:
  // The value held under key, made the most recent; null when none is. The
  // pointer holds until the list next changes.
  Value* Find(const Key& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (!(it->first == key)) continue;
      if (it != entries_.begin()) {
        std::pair<Key, Value> entry = std::move(*it);
        entries_.erase(it);
        entries_.push_front(std::move(entry));
      }
      return &entries_.front().second;
    }
    return nullptr;
  }
  // Holds value under key as the most recent. Requires: Find(key) is null.
  Value& Add(Key key, Value value) {
    entries_.emplace_front(std::move(key), std::move(value));
    return entries_.front().second;
  }
  // Drops the oldest values until at most count are held.
  void Keep(size_t count) {
    while (entries_.size() > count) entries_.pop_back();
  }
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }

 private:
  std::deque<std::pair<Key, Value>> entries_;  // the latest first
};
