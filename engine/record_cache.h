// RecordCache: the TRecords of one data file, most recently used first, one
// per physical record number, with the cursor's current record among them.
// It only keeps records; reading, writing and the choice of when to evict or
// flush belong to the data file (TDataFile::GetRecord and friends).
//
// Records that turned modified while cached are kept on a list, so finding
// the modified ones costs their number, not the cache's size.
//
// Ownership: the cache owns its records. The current record is one of them or
// none; freeing it through the cache forgets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/record.h"

class RecordCache {
 public:
  RecordCache() = default;
  ~RecordCache();
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  size_t Count() const { return list_.size(); }
  size_t Capacity() const { return capacity_; }
  void SetCapacity(size_t capacity) { capacity_ = capacity; }
  bool Full() const { return list_.size() >= capacity_; }

  TRecord* Find(uint32_t recordNumber) const;  // leaves the order alone
  TRecord* Front() const { return list_.empty() ? nullptr : list_.front().get(); }
  void MoveToFront(TRecord* record);
  // Puts a record whose number is not cached yet at the front.
  TRecord* PushFront(std::unique_ptr<TRecord> record);

  // The least recently used record that is neither modified nor pinned,
  // looking at no more than scanLimit records from the least recently used
  // end (nullptr when none of them qualifies).
  TRecord* EvictionCandidate(size_t scanLimit = SIZE_MAX) const;
  void Erase(TRecord* record);
  // Frees every record, whatever its state.
  void Clear();
  // Frees clean, unpinned records from the least recently used end until at
  // most count remain; modified and pinned records are never freed here.
  void TrimTo(size_t count);
  // Modified, unpinned records by ascending record number.
  std::vector<TRecord*> DirtyRecords() const;
  // Record numbers from the most recently used on.
  std::vector<uint32_t> Order() const;

  // Called by a cached record that turns modified, or clean.
  void NoteModified(TRecord& record);
  void NoteClean(TRecord& record);

  TRecord* Current() const { return current_; }
  void SetCurrent(TRecord* record) { current_ = record; }

 private:
  using List = std::list<std::unique_ptr<TRecord>>;
  List::iterator Erase(List::iterator it);
  void Unlist(TRecord& record);

  List list_;
  std::unordered_map<uint32_t, List::iterator> index_;
  std::vector<TRecord*> modified_;  // the modified records, in no order
  size_t capacity_ = 0;
  TRecord* current_ = nullptr;
};
