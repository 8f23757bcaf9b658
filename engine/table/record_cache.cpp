/*
 * Keeps each cached record in a hash bucket for lookup by number and in a doubly linked list for
 * recency, and the modified ones on a third list. Create enters a record in the first two; Erase
 * takes it out of all three before its memory goes. Find does not count as a use, so a caller that
 * wants one calls MoveToFront. Eviction and trimming walk from the oldest end.
 */
#include "engine/table/record_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>


namespace {
// Must be a power of two: Bucket masks with the bucket count less one, and Grow only doubles it.
constexpr size_t kFirstBuckets = 64;
}

RecordCache::~RecordCache() {
  // Clear leaves the memory of the last record it frees in spare_, so FreeSpare has to follow.
  Clear();
  FreeSpare();
}

void RecordCache::NoteModified(TRecord& record) { modified_.Add(record); }

void RecordCache::NoteClean(TRecord& record) { modified_.Remove(record); }

TRecord* RecordCache::Find(uint32_t recordNumber) const {
  if (buckets_.empty()) return nullptr;
  for (TRecord* r = buckets_[Bucket(recordNumber)]; r; r = r->hashNext_)
    if (r->recordNumber_ == recordNumber) return r;
  return nullptr;
}

void RecordCache::Link(TRecord* record) {
  record->older_ = newest_;
  record->newer_ = nullptr;
  if (newest_) newest_->newer_ = record;
  newest_ = record;
  if (!oldest_) oldest_ = record;
}

// Where a neighbour is missing, newest_ or oldest_ is set in its place, so unlinking the only
// record leaves both null.
void RecordCache::Unlink(TRecord* record) {
  (record->newer_ ? record->newer_->older_ : newest_) = record->older_;
  (record->older_ ? record->older_->newer_ : oldest_) = record->newer_;
  record->newer_ = record->older_ = nullptr;
}

void RecordCache::MoveToFront(TRecord* record) {
  if (record == newest_) return;
  Unlink(record);
  Link(record);
}

void RecordCache::Grow() {
  std::vector<TRecord*> old = std::move(buckets_);
  buckets_.assign(old.empty() ? kFirstBuckets : old.size() * 2, nullptr);
  for (TRecord* head : old) {
    while (head) {
      // Read before the record is hooked into its new bucket, which overwrites hashNext_. Going
      // from 64 to 128 buckets, record 70 moves from bucket 6 to bucket 70.
      TRecord* next = head->hashNext_;
      TRecord*& slot = buckets_[Bucket(head->recordNumber_)];
      head->hashNext_ = slot;
      slot = head;
      head = next;
    }
  }
}

TRecord* RecordCache::Create(TRecordOwner& owner, uint32_t recordNumber) {
  assert(Find(recordNumber) == nullptr);
  owner_ = &owner;
  const int logical = owner.LogicalRecordSize();
  const size_t size = static_cast<size_t>(std::clamp(logical, 0, int{UINT16_MAX}));
  // Growing comes before the slot is taken: the first record finds no buckets at all, and a
  // reference into the old array would dangle.
  if (count_ + 1 > buckets_.size()) Grow();
  // The spare serves only an equal buffer size, and the exchange empties spare_ so that its memory
  // is not handed out twice.
  void* memory = spare_ && spareSize_ == size ? std::exchange(spare_, nullptr) : ::operator new(sizeof(TRecord) + size);
  auto* record = new (memory) TRecord(*this, recordNumber, static_cast<uint16_t>(size));
  std::memset(record->GetBuffer(), 0, size);
  TRecord*& slot = buckets_[Bucket(recordNumber)];
  record->hashNext_ = slot;
  slot = record;
  Link(record);
  ++count_;
  return record;
}

void RecordCache::Destroy(TRecord* record) {
  const size_t size = record->BufferSize();
  record->~TRecord();
  // The last record freed is kept for the next one made: a cache at its
  // capacity frees one record for every one it reads.
  FreeSpare();
  spare_ = record;
  spareSize_ = size;
}

void RecordCache::FreeSpare() {
  if (spare_) ::operator delete(spare_);
  spare_ = nullptr;
}

TRecord* RecordCache::EvictionCandidate(size_t scanLimit) const {
  for (TRecord* r = oldest_; r && scanLimit > 0; r = r->newer_, --scanLimit) {
    if (!r->Modified() && !r->IsPinned()) return r;
  }
  return nullptr;
}

void RecordCache::Unindex(TRecord* record) {
  TRecord** link = &buckets_[Bucket(record->recordNumber_)];
  while (*link != record) link = &(*link)->hashNext_;
  *link = record->hashNext_;
}

void RecordCache::Erase(TRecord* record) {
  // Everything that points to the record lets go while it is still alive; Destroy comes last.
  if (record == current_) current_ = nullptr;
  modified_.Remove(*record);
  Unindex(record);
  Unlink(record);
  --count_;
  Destroy(record);
}

void RecordCache::Clear() {
  current_ = nullptr;
  modified_.Clear();
  for (TRecord* r = newest_; r;) {
    TRecord* older = r->older_;
    Destroy(r);
    r = older;
  }
  newest_ = oldest_ = nullptr;
  count_ = 0;
  // The swap releases the bucket memory too; Find then returns null at once and the next Create
  // starts again at 64 buckets.
  std::vector<TRecord*>().swap(buckets_);
}

void RecordCache::TrimTo(size_t count) {
  for (TRecord* r = oldest_; r && count_ > count;) {
    // Saved first, since Erase ends r. Records that must stay are stepped over, so more than count
    // may remain.
    TRecord* newer = r->newer_;
    if (!r->Modified() && !r->IsPinned()) Erase(r);
    r = newer;
  }
}

std::vector<TRecord*> RecordCache::DirtyRecords() const {
  std::vector<TRecord*> dirty;
  for (TRecord* record : modified_.Items()) {
    // The result is a separate vector, so a caller can mark records clean, which edits modified_,
    // while walking it.
    if (!record->IsPinned()) dirty.push_back(record);
  }
  std::sort(dirty.begin(), dirty.end(),
            [](const TRecord* a, const TRecord* b) { return a->RecordNumber() < b->RecordNumber(); });
  return dirty;
}

std::vector<uint32_t> RecordCache::Order() const {
  std::vector<uint32_t> order;
  order.reserve(count_);
  for (TRecord* r = newest_; r; r = r->older_) order.push_back(r->RecordNumber());
  return order;
}
