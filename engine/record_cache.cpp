/*
 * Holds records in a linked list by recency, with a map from record number to list position so
 * that lookups and moves need no scan. Modified records are also listed in modified_, and each
 * stores its index there in dirtySlot_. PushFront sets up these links and Erase undoes them before
 * the record is freed.
 */
#include "engine/record_cache.h"

#include <algorithm>
#include <cassert>

RecordCache::~RecordCache() { Clear(); }

void RecordCache::NoteModified(TRecord& record) {
  // The current size is the index the next line fills. Callers check that the record is not listed
  // yet.
  record.dirtySlot_ = static_cast<int32_t>(modified_.size());
  modified_.push_back(&record);
}

void RecordCache::NoteClean(TRecord& record) { Unlist(record); }

void RecordCache::Unlist(TRecord& record) {
  if (record.dirtySlot_ < 0) return;
  // The last entry fills the gap: removing A from A B C leaves C B, with C now at index 0.
  TRecord* last = modified_.back();
  modified_[static_cast<size_t>(record.dirtySlot_)] = last;
  last->dirtySlot_ = record.dirtySlot_;
  modified_.pop_back();
  record.dirtySlot_ = -1;
}

TRecord* RecordCache::Find(uint32_t recordNumber) const {
  auto it = index_.find(recordNumber);
  return it == index_.end() ? nullptr : it->second->get();
}

void RecordCache::MoveToFront(TRecord* record) {
  auto it = index_.at(record->RecordNumber());
  // Splicing keeps list iterators valid, so index_ needs no update.
  if (it != list_.begin()) list_.splice(list_.begin(), list_, it);
}

TRecord* RecordCache::PushFront(std::unique_ptr<TRecord> record) {
  assert(index_.count(record->RecordNumber()) == 0);
  uint32_t number = record->RecordNumber();
  record->cache_ = this;
  // A record modified before it had a cache, as after InitNew, is listed here.
  if (record->Modified() && record->dirtySlot_ < 0) NoteModified(*record);
  list_.push_front(std::move(record));
  index_[number] = list_.begin();
  return list_.front().get();
}

TRecord* RecordCache::EvictionCandidate(size_t scanLimit) const {
  // Records passed over also use up scanLimit.
  for (auto it = list_.rbegin(); it != list_.rend() && scanLimit > 0; ++it, --scanLimit) {
    if (!(*it)->Modified() && !(*it)->IsPinned()) return it->get();
  }
  return nullptr;
}

RecordCache::List::iterator RecordCache::Erase(List::iterator it) {
  if (it->get() == current_) current_ = nullptr;
  Unlist(**it);
  (*it)->cache_ = nullptr;
  // The number is read from the record, so this must precede the list erase that frees it.
  index_.erase((*it)->RecordNumber());
  return list_.erase(it);
}

void RecordCache::Erase(TRecord* record) { Erase(index_.at(record->RecordNumber())); }

void RecordCache::Clear() {
  current_ = nullptr;
  for (TRecord* record : modified_) record->dirtySlot_ = -1;
  modified_.clear();
  for (auto& record : list_) record->cache_ = nullptr;
  index_.clear();
  list_.clear();
}

void RecordCache::TrimTo(size_t count) {
  auto it = list_.end();
  while (list_.size() > count && it != list_.begin()) {
    --it;
    if ((*it)->Modified() || (*it)->IsPinned()) continue;
    // Erase returns the following position, so the next decrement reaches the neighbour nearer the
    // front.
    it = Erase(it);
  }
}

std::vector<TRecord*> RecordCache::DirtyRecords() const {
  std::vector<TRecord*> dirty;
  for (TRecord* record : modified_) {
    if (!record->IsPinned()) dirty.push_back(record);
  }
  // Sorts a copy, since reordering modified_ would invalidate the stored dirtySlot_ values.
  std::sort(dirty.begin(), dirty.end(),
            [](const TRecord* a, const TRecord* b) { return a->RecordNumber() < b->RecordNumber(); });
  return dirty;
}

std::vector<uint32_t> RecordCache::Order() const {
  std::vector<uint32_t> order;
  order.reserve(list_.size());
  for (const auto& record : list_) order.push_back(record->RecordNumber());
  return order;
}
