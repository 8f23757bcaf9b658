// Record image: the 9-byte record header (deleted flag at 0, free-chain link
// at 1, record ID at 5) is followed by one slot per stored field (a presence
// byte, then the field's storage bytes) up to the record size; in memory the
// calculated fields follow.
//
// TRecord: one physical record held by a data file's record cache: its
// number, its buffer (the logical record size: record size plus calculated
// area), whether it differs from the file (modified), how many operations hold
// it (pins) and whether its calculated fields are current.
//
// Ownership: the cache makes and owns its TRecords; the cache's owner (a
// TRecordOwner, the data file) outlives them. TRecord never does I/O itself;
// the data file reads and writes record images and hands them over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/le_codec.h"

class TRecordOwner;

inline constexpr int kRecordHeaderSize = 9;
inline constexpr int kDeletedOffset = 0;
inline constexpr int kNextFreeOffset = 1;
inline constexpr int kRecordIdOffset = 5;

// Readers and writers of the record header of any record image (at least 9
// bytes).
inline bool RecordIsDeleted(const uint8_t* record) { return record[kDeletedOffset] != 0; }
inline uint32_t RecordNextFree(const uint8_t* record) { return le::GetU32(record + kNextFreeOffset); }
inline uint32_t RecordIdOf(const uint8_t* record) { return le::GetU32(record + kRecordIdOffset); }
inline void SetRecordDeletedFlag(uint8_t* record, bool deleted) { record[kDeletedOffset] = deleted ? 1 : 0; }
inline void SetRecordNextFree(uint8_t* record, uint32_t next) { le::PutU32(record + kNextFreeOffset, next); }
inline void SetRecordIdOf(uint8_t* record, uint32_t id) { le::PutU32(record + kRecordIdOffset, id); }

class RecordCache;

// A TRecord and its bytes are one allocation, made and freed by its
// RecordCache only (the cache's index and order links live in the record too),
// so a cached record costs its bytes plus a small fixed header.
class TRecord {
 public:
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;

  // Zero-fills and takes the owner's next record ID; modified, calculated
  // fields stale.
  void InitNew();
  // Takes the record-size bytes of a file image (deciphered in place for an
  // encrypted table); clean, calculated fields stale.
  void LoadFromDiskImage(uint8_t* image);
  // Copies the record-size bytes into image, enciphered for an encrypted
  // table. Leaves the modified flag alone: the record turns clean only once
  // the image is on disk (MarkClean).
  void SaveToDiskImage(uint8_t* image) const;
  void MarkClean();

  void Pin() {
    if (pinCount_ < UINT16_MAX) ++pinCount_;
  }
  void Unpin() {
    if (pinCount_ > 0) --pinCount_;
  }
  uint16_t PinCount() const { return pinCount_; }
  bool IsPinned() const { return pinCount_ > 0; }

  bool IsDeleted() const { return RecordIsDeleted(GetBuffer()); }
  uint32_t GetNextFree() const { return RecordNextFree(GetBuffer()); }
  uint32_t GetRecordID() const { return RecordIdOf(GetBuffer()); }
  // The logical record: record size plus calculated area, right behind the
  // object in its allocation.
  uint8_t* GetBuffer() { return reinterpret_cast<uint8_t*>(this) + sizeof(TRecord); }
  const uint8_t* GetBuffer() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(TRecord); }
  size_t BufferSize() const { return size_; }

  void SetDeleted(bool value);
  void SetNextFree(uint32_t value);
  void SetRecordID(uint32_t value);
  // Copies bytes 9 to the end of the logical record from source (a buffer of
  // the logical record size); modified, calculated fields stale.
  void CopyUserData(const uint8_t* source);

  bool Modified() const { return modified_; }
  void SetModified() { MarkModified(); }
  bool CalculatedFieldsCurrent() const { return calculatedCurrent_; }
  void SetCalculatedFieldsCurrent(bool value) { calculatedCurrent_ = value; }
  uint32_t RecordNumber() const { return recordNumber_; }
  TRecordOwner& Owner() const;

 private:
  friend class RecordCache;  // makes, links and frees its records
  TRecord(RecordCache& cache, uint32_t recordNumber, uint16_t size)
      : cache_(&cache), recordNumber_(recordNumber), size_(size) {}
  ~TRecord() = default;

  void MarkModified() {
    modified_ = true;
    if (dirtySlot_ < 0) ListAsModified();
  }
  void ListAsModified();

  RecordCache* cache_;         // the cache holding the record
  TRecord* newer_ = nullptr;   // towards the most recently used
  TRecord* older_ = nullptr;   // towards the least recently used
  TRecord* hashNext_ = nullptr;  // next record in its index bucket
  uint32_t recordNumber_;
  int32_t dirtySlot_ = -1;     // place in its cache's modified list
  uint16_t pinCount_ = 0;
  uint16_t size_;
  bool modified_ = false;
  bool calculatedCurrent_ = false;
};
