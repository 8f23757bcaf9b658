// RecordBuffer: the image of one record. The 9-byte record header (deleted
// flag at 0, free-chain link at 1, record ID at 5) is followed by one slot per
// stored field (a presence byte, then the field's storage bytes) up to the
// record size; in memory the calculated fields follow.
//
// TRecord: one physical record held by a data file's record cache: its
// number, its buffer (the logical record size: record size plus calculated
// area), whether it differs from the file (modified), how many operations hold
// it (pins) and whether its calculated fields are current.
//
// Ownership: the cache owns its TRecords; a TRecord borrows its TDataFile,
// which outlives it. TRecord never does I/O itself; the data file reads and
// writes record images and hands them over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/le_codec.h"

class TDataFile;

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

class RecordBuffer {
 public:
  RecordBuffer() = default;
  explicit RecordBuffer(size_t size) : bytes_(size, 0) {}

  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }
  void Clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

 private:
  std::vector<uint8_t> bytes_;
};

class RecordCache;

class TRecord {
 public:
  // A zero-filled record of owner's logical record size.
  TRecord(TDataFile& owner, uint32_t recordNumber);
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

  bool IsDeleted() const { return RecordIsDeleted(buffer_.Data()); }
  uint32_t GetNextFree() const { return RecordNextFree(buffer_.Data()); }
  uint32_t GetRecordID() const { return RecordIdOf(buffer_.Data()); }
  uint8_t* GetBuffer() { return buffer_.Data(); }
  const uint8_t* GetBuffer() const { return buffer_.Data(); }
  size_t BufferSize() const { return buffer_.Size(); }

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
  TDataFile& Owner() const { return owner_; }

 private:
  friend class RecordCache;  // keeps the list of its modified records
  void MarkModified() {
    modified_ = true;
    if (cache_ && dirtySlot_ < 0) ListAsModified();
  }
  void ListAsModified();

  TDataFile& owner_;
  RecordCache* cache_ = nullptr;  // the cache holding the record, if any
  int32_t dirtySlot_ = -1;        // place in its cache's modified list
  bool modified_ = false;
  uint16_t pinCount_ = 0;
  bool calculatedCurrent_ = false;
  uint32_t recordNumber_;
  RecordBuffer buffer_;
};
