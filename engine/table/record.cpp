/*
 * Fills, loads, saves and edits the bytes of one cached record and keeps its flags true to them.
 * An edit in memory ends in MarkModified, which puts the record on its cache's modified list;
 * MarkClean takes it off again. The cipher and the next record ID come from the owner, reached
 * through the cache.
 */
#include "engine/table/record.h"

#include <cstring>

#include "engine/table/record_cache.h"
#include "engine/table/record_owner.h"

TRecordOwner& TRecord::Owner() const { return cache_->Owner(); }

void TRecord::InitNew() {
  std::memset(GetBuffer(), 0, size_);
  SetRecordIdOf(GetBuffer(), Owner().NextRecordID());
  // The buffer now differs from the file (an appended record is not there yet).
  MarkModified();
  calculatedCurrent_ = false;
}

void TRecord::LoadFromDiskImage(uint8_t* image) {
  TRecordOwner& owner = Owner();
  owner.CipherRecordImage(image, owner.RecordSize());
  std::memcpy(GetBuffer(), image, owner.RecordSize());
  MarkClean();
  calculatedCurrent_ = false;
}

void TRecord::SaveToDiskImage(uint8_t* image) const {
  TRecordOwner& owner = Owner();
  // The copy comes first so that only image is enciphered; the cached bytes stay readable.
  std::memcpy(image, GetBuffer(), owner.RecordSize());
  owner.CipherRecordImage(image, owner.RecordSize());
}

void TRecord::SetDeleted(bool value) {
  SetRecordDeletedFlag(GetBuffer(), value);
  MarkModified();
}

void TRecord::SetNextFree(uint32_t value) {
  SetRecordNextFree(GetBuffer(), value);
  MarkModified();
}

void TRecord::SetRecordID(uint32_t value) {
  SetRecordIdOf(GetBuffer(), value);
  MarkModified();
}

void TRecord::CopyUserData(const uint8_t* source) {
  // Below 9 bytes the difference would be negative and turn into a huge copy length.
  if (size_ > kRecordHeaderSize)
    std::memcpy(GetBuffer() + kRecordHeaderSize, source + kRecordHeaderSize, size_ - kRecordHeaderSize);
  MarkModified();
  calculatedCurrent_ = false;
}

void TRecord::ListAsModified() { cache_->NoteModified(*this); }

void TRecord::MarkClean() {
  modified_ = false;
  cache_->NoteClean(*this);
}
