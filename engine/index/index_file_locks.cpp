// TIndexFile: page I/O for the cache, the index-file locks (see
// region_locks.h), the write scope.
#include <algorithm>
#include <cstring>
#include <vector>
#include <string>

#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"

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
    for (int i = 0; i < count; ++i)
      Encipher(copy.data() + static_cast<size_t>(i) * kIndexPageSize, kIndexPageSize);
    Seek(offset, 0);
    Write(copy.data(), static_cast<int32_t>(bytes));
    return;
  }
  Seek(offset, 0);
  Write(images, static_cast<int32_t>(bytes));
}

void TIndexFile::KeepCleanImage(uint32_t offset, const uint8_t* image) {
  if (!KeepsClean()) return;
  if (!owner_->IsEncrypted()) return KeepClean(offset, image, kIndexPageSize);
  // The cipher is a fixed byte-wise mask: the plain image read gives back
  // the stored bytes.
  cleanImage_.assign(image, image + kIndexPageSize);
  Encipher(cleanImage_.data(), kIndexPageSize);
  KeepClean(offset, cleanImage_.data(), kIndexPageSize);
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

namespace {

// Everything of the header but the index names, which only definitions set
// (never inside a write): a write's snapshot copies no strings.
void CopyWithoutNames(IndexFileHeader& to, const IndexFileHeader& from) {
  static_assert(sizeof(IndexDescriptor) == sizeof(std::string) + 64,
                "a new descriptor member belongs in the snapshot below");
  to.changeCounter = from.changeCounter;
  to.version = from.version;
  to.endOffset = from.endOffset;
  to.indexCount = from.indexCount;
  to.recordCount = from.recordCount;
  // Only key maintenance runs in a write: slots beyond the defined indexes
  // (but the deleted-record index) stay as they are.
  const size_t defined = std::max(from.indexCount, to.indexCount) + size_t{1};
  for (size_t i = 0; i < from.slots.size(); ++i) {
    if (i >= defined && i != static_cast<size_t>(kDeletedSlot)) continue;
    IndexDescriptor& d = to.slots[i];
    const IndexDescriptor& s = from.slots[i];
    d.keyLength = s.keyLength;
    d.descending = s.descending;
    d.caseInsensitive = s.caseInsensitive;
    d.unique = s.unique;
    d.leafCompression = s.leafCompression;
    d.fieldCount = s.fieldCount;
    d.fieldDescending = s.fieldDescending;
    d.fieldNumbers = s.fieldNumbers;
    d.rootPage = s.rootPage;
    d.freePageHead = s.freePageHead;
  }
}

}  // namespace

void TIndexFile::BeginWrite() {
  if (!cache_.InScope()) CopyWithoutNames(snapshot_, header_);
  cache_.BeginScope();
}

void TIndexFile::CommitWrite() { cache_.CommitScope(); }

void TIndexFile::RollBackWrite() {
  if (!cache_.InScope()) return;
  cache_.RollBackScope();
  CopyWithoutNames(header_, snapshot_);
  if (selected_ != kPhysicalOrder) LoadSelectedDescriptor();
  curPage_ = 0;  // the data file re-finds its record
}

bool TIndexFile::KnownPageImage(uint32_t offset, uint8_t* image, bool& appended) {
  if (!cache_.ScopeDiskImage(offset, image, appended)) return false;
  // The cipher is a fixed byte-wise mask: the same plain page gives the same
  // stored bytes (WritePageImages).
  Encipher(image, kIndexPageSize);
  return true;
}

const uint8_t* TIndexFile::PendingPlainImage(uint32_t offset) {
  return owner_->IsEncrypted() ? nullptr : cache_.PendingImage(offset);
}

const uint8_t* TIndexFile::PendingPlainHeaderImage() {
  if (owner_->IsEncrypted()) return nullptr;
  writtenHeaderKnown_ = false;  // no longer what the file holds
  writtenHeader_.resize(kIndexHeaderSize);
  EncodeIndexFileHeader(header_, writtenHeader_.data());
  le::PutU32(writtenHeader_.data(), header_.changeCounter + 1);  // as WriteHeader moves it
  headerImagePending_ = true;
  return writtenHeader_.data();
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
  Encipher(image, kIndexHeaderSize);
  return true;
}
