/*
 * Fills a record's buffer from zeroes, a file image or another record's bytes, and keeps its cache
 * informed of its state. Changes go to the buffer first and then through MarkModified, which lists
 * the record with its cache; MarkClean takes it off that list.
 */
#include "engine/record.h"

#include <cstring>

#include "engine/data_file.h"
#include "engine/record_cache.h"

TRecord::TRecord(TDataFile& owner, uint32_t recordNumber)
    : owner_(owner), recordNumber_(recordNumber),
      buffer_(static_cast<size_t>(owner.LogicalRecordSize())) {}

void TRecord::InitNew() {
  buffer_.Clear();
  SetRecordIdOf(buffer_.Data(), owner_.NextRecordID());
  // The buffer now differs from the file (an appended record is not there yet).
  MarkModified();
  calculatedCurrent_ = false;
}

void TRecord::LoadFromDiskImage(uint8_t* image) {
  owner_.CipherRecordImage(image, owner_.RecordSize());
  // The calculated area behind the record size keeps its old bytes, so the flag must be cleared.
  std::memcpy(buffer_.Data(), image, owner_.RecordSize());
  MarkClean();
  calculatedCurrent_ = false;
}

void TRecord::SaveToDiskImage(uint8_t* image) const {
  // Ciphering works on the copy, which leaves the buffer plain.
  std::memcpy(image, buffer_.Data(), owner_.RecordSize());
  owner_.CipherRecordImage(image, owner_.RecordSize());
}

void TRecord::SetDeleted(bool value) {
  SetRecordDeletedFlag(buffer_.Data(), value);
  MarkModified();
}

void TRecord::SetNextFree(uint32_t value) {
  SetRecordNextFree(buffer_.Data(), value);
  MarkModified();
}

void TRecord::SetRecordID(uint32_t value) {
  SetRecordIdOf(buffer_.Data(), value);
  MarkModified();
}

void TRecord::CopyUserData(const uint8_t* source) {
  // Without this test a buffer shorter than the header would make the unsigned length wrap.
  if (buffer_.Size() > kRecordHeaderSize)
    std::memcpy(buffer_.Data() + kRecordHeaderSize, source + kRecordHeaderSize,
                buffer_.Size() - kRecordHeaderSize);
  MarkModified();
  calculatedCurrent_ = false;
}

void TRecord::ListAsModified() { cache_->NoteModified(*this); }

void TRecord::MarkClean() {
  modified_ = false;
  if (cache_) cache_->NoteClean(*this);
}
