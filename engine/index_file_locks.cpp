// TIndexFile: page I/O for the cache, the index-file locks (see
// region_locks.h), the write scope.
#include <cstring>
#include <vector>

#include "engine/engine_error.h"
#include "engine/index_file.h"
#include "engine/le_codec.h"
#include "engine/table_cipher.h"

void TIndexFile::ReadPageImage(uint32_t offset, uint8_t* image) {
  Seek(offset, 0);
  const int32_t got = Read(image, kIndexPageSize);
  // A short exclusive read leaves zeros.
  std::memset(image + got, 0, static_cast<size_t>(kIndexPageSize - got));
  Decipher(image, kIndexPageSize);
}

void TIndexFile::WritePageImages(uint32_t offset, const uint8_t* images, int count) {
  const size_t bytes = static_cast<size_t>(count) * kIndexPageSize;
  if (owner_->IsEncrypted()) {
    std::vector<uint8_t> copy(images, images + bytes);
    uint8_t low, high;
    owner_->GetRecordKeyPair(low, high);
    for (int i = 0; i < count; ++i)
      EncryptBuffer(copy.data() + static_cast<size_t>(i) * kIndexPageSize, kIndexPageSize, low, high);
    Seek(offset, 0);
    Write(copy.data(), static_cast<int32_t>(bytes));
    return;
  }
  Seek(offset, 0);
  Write(images, static_cast<int32_t>(bytes));
}

void TIndexFile::WriteLock() { locks_.WriteLock(); }

void TIndexFile::WriteUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;  // current only under a lock
  locks_.WriteUnlock();
}

void TIndexFile::ReadLock() { locks_.ReadLock(); }

void TIndexFile::ReadUnlock() {
  if (exclusive_ || readOnlyOnDisk_) return;
  headerCurrent_ = false;
  locks_.ReadUnlock();
}

void TIndexFile::BeginWrite() {
  if (!cache_.InScope()) snapshot_ = header_;
  cache_.BeginScope();
}

void TIndexFile::CommitWrite() { cache_.CommitScope(); }

void TIndexFile::RollBackWrite() {
  if (!cache_.InScope()) return;
  cache_.RollBackScope();
  header_ = snapshot_;
  if (selected_ != kPhysicalOrder) LoadSelectedDescriptor();
  curPage_ = 0;  // the data file re-finds its record
}

bool TIndexFile::KnownPageImage(uint32_t offset, uint8_t* image, bool& appended) {
  if (!cache_.ScopeDiskImage(offset, image, appended)) return false;
  // The cipher is a fixed byte-wise mask: the same plain page gives the same
  // stored bytes (WritePageImages).
  if (owner_->IsEncrypted()) {
    uint8_t low, high;
    owner_->GetRecordKeyPair(low, high);
    EncryptBuffer(image, kIndexPageSize, low, high);
  }
  return true;
}

void TIndexFile::NoteHeaderWritten() {
  // WriteHeader has just encoded header_ into writtenHeader_ and written
  // those bytes; header_ has not changed since.
  writtenHeaderKnown_ = writtenHeader_.size() == kIndexHeaderSize &&
                        le::GetU32(writtenHeader_.data()) == header_.changeCounter;
}

bool TIndexFile::KnownHeaderImage(uint8_t* image) const {
  // A header read again since (another writer's, or ours put back) carries
  // another counter; every header write moves the counter.
  if (!writtenHeaderKnown_ || le::GetU32(writtenHeader_.data()) != header_.changeCounter) return false;
  std::memcpy(image, writtenHeader_.data(), kIndexHeaderSize);
  if (owner_->IsEncrypted()) {
    uint8_t low, high;
    owner_->GetRecordKeyPair(low, high);
    EncryptBuffer(image, kIndexHeaderSize, low, high);
  }
  return true;
}
