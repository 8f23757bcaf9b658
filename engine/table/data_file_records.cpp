// The record cache of a data file: fetch with read-ahead, eviction, flush in
// sorted runs, allocation and the free chain.
#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/write_runs.h"

namespace {
// Runs up to this size are read into a stack buffer.
constexpr size_t kStackRunBytes = 2048;
}  // namespace

void TDataFile::SetReadAheadLimit() {
  readAheadLimit_ = recordSize_ == 0 ? 0 : (recordSize_ < 32767 ? 32767u : 65535u) / recordSize_;
}

TRecord* TDataFile::GetRecord(uint32_t recordNumber, uint32_t readAhead, TReadDirection direction) {
  if (recordNumber == 0) return nullptr;
  if (recordNumber >= header_.nextRecordNumber) Raise(ec::RecordsCorrupt);
  TRecord* record = cache_.Find(recordNumber);
  if (record) {
    cache_.MoveToFront(record);
  } else {
    record = ReadRecords(recordNumber, readAhead, direction);
    if (!record) Raise(ec::RecordsCorrupt);
  }
  if (!record->CalculatedFieldsCurrent()) {
    if (hasCalculated_) CalculateFields(record->GetBuffer());
    record->SetCalculatedFieldsCurrent(true);
  }
  return record;
}

TRecord* TDataFile::ReadRecords(uint32_t recordNumber, uint32_t count, TReadDirection direction) {
  if (recordNumber == 0 || recordNumber >= header_.nextRecordNumber || recordSize_ == 0) return nullptr;
  // Never more than one read-ahead or the cache can hold, never before
  // record 1 (the descriptors) nor past the last record.
  count = std::clamp<uint32_t>(count, 1, std::max<uint32_t>(readAheadLimit_, 1));
  count = std::min<uint32_t>(count, static_cast<uint32_t>(std::max<size_t>(cache_.Capacity(), 1)));
  uint32_t first = recordNumber;
  if (direction == rdBackward) {
    count = std::min(count, recordNumber);
    first = recordNumber - count + 1;
  } else {
    count = std::min(count, header_.nextRecordNumber - recordNumber);
  }
  const size_t size = recordSize_;
  // A short run (a single record, mostly) is read on the stack.
  std::array<uint8_t, kStackRunBytes> local;
  std::vector<uint8_t> heap;
  const size_t runBytes = size * count;
  if (runBytes > local.size()) heap.resize(runBytes);
  uint8_t* run = heap.empty() ? local.data() : heap.data();
  Seek(RecordPosition(first), 0);
  const int32_t got = Read(run, static_cast<int32_t>(runBytes));
  const uint32_t arrived = static_cast<uint32_t>(got / static_cast<int32_t>(size));
  if (recordNumber - first >= arrived) return nullptr;

  // Place the run so that record n ends at the front.
  auto place = [&](uint32_t number) {
    uint8_t* image = run + (number - first) * size;
    TRecord* record = cache_.Find(number);
    if (record) {
      if (!record->Modified() && !record->IsPinned()) record->LoadFromDiskImage(image);
      cache_.MoveToFront(record);
      return;
    }
    if (cache_.Full()) EvictRecord();
    cache_.Create(*this, number)->LoadFromDiskImage(image);
  };
  if (direction == rdBackward) {
    for (uint32_t number = first; number <= recordNumber; ++number) place(number);
  } else {
    for (uint32_t number = first + arrived - 1;; --number) {
      place(number);
      if (number == recordNumber) break;
    }
  }
  return cache_.Find(recordNumber);
}

void TDataFile::EvictRecord() {
  // Modified records gather at the least recently used end while an
  // exclusive cursor writes: rather than walk past all of them on every
  // eviction, write them once the end holds nothing else.
  constexpr size_t kScanLimit = 32;
  TRecord* victim = cache_.EvictionCandidate(kScanLimit);
  if (!victim) {
    FlushRecords();
    victim = cache_.EvictionCandidate();
  }
  if (!victim) Raise(ec::RecordsCorrupt);
  cache_.Erase(victim);
}

void TDataFile::FlushRecords() {
  std::vector<TRecord*> dirty = cache_.DirtyRecords();
  const size_t size = recordSize_;
  // A full cache of appended records is one run: written whole, it would
  // need a buffer as large as the cache. The buffer holds one piece.
  std::vector<uint8_t> run;
  WriteInRuns(dirty, [](const TRecord* record) { return record->RecordNumber(); }, 1, RunEntryLimit(size),
              [&](std::span<TRecord*> records) {
                run.resize(records.size() * size);
                for (size_t i = 0; i < records.size(); ++i) records[i]->SaveToDiskImage(run.data() + i * size);
                Seek(RecordPosition(records.front()->RecordNumber()), 0);
                Write(run.data(), static_cast<int32_t>(run.size()));
                // Clean only once the run is on disk: a failed write keeps them dirty.
                for (TRecord* record : records) record->MarkClean();
              });
}

void TDataFile::DropCache() {
  cache_.Clear();
  TrimCache();
}

void TDataFile::TrimCache() {
  const int logical = LogicalRecordSize();
  cache_.SetCapacity(logical > 0 ? static_cast<size_t>(kRecordCacheBytes / logical) : 0);
  cache_.TrimTo(cache_.Capacity());
}

void TDataFile::CheckFreeHead() {
  const uint32_t head = header_.freeHead;
  if (head >= header_.nextRecordNumber || !GetRecord(head, 1, rdForward)->IsDeleted())
    Raise(ec::RecordsCorrupt);
}

uint32_t TDataFile::NextRecordNumber() {
  if (header_.freeHead == 0) return header_.nextRecordNumber;
  CheckFreeHead();
  return header_.freeHead;
}

TRecord* TDataFile::AllocateRecord() {
  if (header_.freeHead != 0) {
    CheckFreeHead();
    TRecord* record = GetRecord(header_.freeHead, 1, rdForward);
    header_.freeHead = record->GetNextFree();
    return record;
  }
  return Append();
}

TRecord* TDataFile::Append() {
  const uint32_t number = header_.nextRecordNumber;
  // The record must end below its own lock byte and the table-lock range.
  const int64_t end = RecordPosition(number) + recordSize_;
  const int64_t limit = kHeaderLockOffset - std::max<int64_t>(number, kTableLockLength);
  // Past record 2,000,000 the table lock would no longer cover the record.
  if (number > kTableLockLength || end >= limit) Raise(ec::WriteError);
  if (cache_.Full()) EvictRecord();
  TRecord* record = cache_.Create(*this, number);
  // A record the header counts always reaches the file, even left empty.
  record->SetModified();
  header_.nextRecordNumber = number + 1;
  return record;
}

void TDataFile::FreeRecord(TRecord* record) {
  const uint32_t number = record->RecordNumber();
  if (number == header_.freeHead || (!Repairing && record->IsDeleted())) Raise(ec::RecordsCorrupt);
  record->SetDeleted(true);
  record->SetNextFree(header_.freeHead);
  header_.freeHead = number;
}

void TDataFile::CopyRecordForFilter(uint32_t recordNumber, std::vector<uint8_t>& record) {
  TRecord* source = GetRecord(recordNumber, 1, rdForward);
  record.assign(source->GetBuffer(), source->GetBuffer() + source->BufferSize());
}

void TDataFile::RemoveLockedRecord(uint32_t recordNumber) {
  auto it = std::find(lockedRecords_.begin(), lockedRecords_.end(), recordNumber);
  if (it != lockedRecords_.end()) lockedRecords_.erase(it);
}

void TDataFile::UnlockAllRecords() {
  nestedRecordLocks_.clear();  // each held lock is released once
  while (!lockedRecords_.empty()) {
    const uint32_t number = lockedRecords_.back();
    const size_t before = lockedRecords_.size();
    UnlockRecord(number);
    // Unlocking is a no-op while the table lock is held; forget the entry anyway.
    if (lockedRecords_.size() == before) RemoveLockedRecord(number);
  }
}
