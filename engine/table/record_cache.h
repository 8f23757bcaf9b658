// RecordCache: the TRecords of one data file, most recently used first, one
// per physical record number, with the cursor's current record among them.
// It only keeps records; reading, writing and the choice of when to evict or
// flush belong to the data file (TDataFile::GetRecord and friends).
//
// Records that turned modified while cached are kept on a list, so finding
// the modified ones costs their number, not the cache's size.
//
// Memory: its capacity is a count of records, so every byte a record costs
// beyond its own is paid thousands of times. A record is one allocation
// (header and bytes), the recency order is a list through the records, and
// the index is a bucket array of about one pointer per record, chained
// through the records.
//
// Ownership: the cache makes and frees its records (keeping the memory of the
// last one freed for the next one made). The current record is one
// of them or none; freeing it through the cache forgets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/table/record.h"
#include "engine/table/record_owner.h"
#include "engine/slot_list.h"

class RecordCache {
 public:
  RecordCache() = default;
  ~RecordCache();
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  size_t Count() const { return count_; }
  size_t Capacity() const { return capacity_; }
  void SetCapacity(size_t capacity) { capacity_ = capacity; }
  bool Full() const { return count_ >= capacity_; }

  TRecord* Find(uint32_t recordNumber) const;  // leaves the order alone
  TRecord* Front() const { return newest_; }
  void MoveToFront(TRecord* record);
  // A zero-filled, clean record of owner's logical record size at the front;
  // recordNumber must not be cached yet. owner is the table holding the
  // cache; it must outlive the cache's records.
  TRecord* Create(TRecordOwner& owner, uint32_t recordNumber);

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
  TRecordOwner& Owner() const { return *owner_; }

 private:
  size_t Bucket(uint32_t recordNumber) const { return recordNumber & (buckets_.size() - 1); }
  void Link(TRecord* record);    // at the front of the order
  void Unlink(TRecord* record);  // from the order
  void Unindex(TRecord* record);
  void Grow();                   // doubles the buckets
  void Destroy(TRecord* record);  // its memory kept as the spare
  void FreeSpare();

  TRecordOwner* owner_ = nullptr;  // borrowed: the table holding the cache
  TRecord* newest_ = nullptr;
  TRecord* oldest_ = nullptr;
  size_t count_ = 0;
  std::vector<TRecord*> buckets_;   // a power of two, at least count_ when not empty
  SlotList<TRecord, &TRecord::dirtySlot_> modified_;  // the modified records
  size_t capacity_ = 0;
  TRecord* current_ = nullptr;
  void* spare_ = nullptr;  // the memory of the last record freed, for the next one
  size_t spareSize_ = 0;   // its buffer size
};
