// TBlobFile: name, open, close, creation and the header.
#include <cstring>

#include "engine/blob/blob_file.h"
#include "engine/blob/blob_file_owner.h"
#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"
#include "engine/text_utils.h"

namespace {

// Keeps a deciphered copy of the file header in header_ and moves it between memory and disk. Open
// and CreateFile settle blockSize_ first, because the cache capacity, the block count and the link
// check all derive from it. The setters change only header_; WriteHeader puts them on disk and
// raises the change counter. CheckForChanges compares that counter with the one in memory to learn
// whether the header and the cached blocks are stale.
constexpr int kCounterAt = 0;
constexpr int kVersionAt = 8;
constexpr int kFreeHeadAt = 9;
constexpr int kEndOffsetAt = 13;

}  // namespace

TBlobFile::TBlobFile(TBlobFileOwner* owner) : owner_(owner) {}

TBlobFile::~TBlobFile() { Close(); }

std::string TBlobFile::GetFullFileName(const std::string& name) const {
  return RemoveFileExt(TrimPath(name)) + ".BLB";
}

void TBlobFile::Open() {
  if (IsOpen()) return;
  int size = owner_->GetBlobBlockSize();
  if (size == 0) size = 512;
  if (size < 64) Raise(ec::BlobLimits);
  blockSize_ = size;
  TFileHandler::Open();
  ReadHeader();
  // On a shared table the flag starts false, so CheckForChanges goes to the disk counter.
  headerCurrent_ = exclusive_ || readOnlyOnDisk_;
  capacity_ = kBlockCacheBytes / blockSize_;
  if (GetVersion() != kBlobFileVersion) Raise(ec::WrongVersion);
}

void TBlobFile::Close() {
  openBlobs_.Release();
  // Dirty blocks are dropped unwritten: changes that must last have to be flushed before closing.
  ClearBlockCache();
  headerCurrent_ = false;
  locks_.Forget();  // closing the descriptor drops every lock
  DropReadWindow();
  ForgetReadAhead();
  std::vector<uint8_t>().swap(aheadBytes_);
  std::vector<uint8_t>().swap(chainImage_);
  TFileHandler::Close();
}

void TBlobFile::CreateFile() {
  int size = owner_->GetBlobBlockSize();
  if (size == 0) size = 512;
  if (size < 64) Raise(ec::BlobLimits);
  blockSize_ = size;
  capacity_ = kBlockCacheBytes / blockSize_;
  TFileHandler::CreateFile();
  header_.fill(0);
  header_[kVersionAt] = kBlobFileVersion;
  SetFreeListHead(0);
  // No blocks yet: the first allocation appends right behind the header.
  SetEndOffset(kBlobHeaderSize);
  WriteHeader();
  headerCurrent_ = true;  // created exclusively
}

void TBlobFile::ReadHeader() {
  ForgetDiskSize();  // it goes with the header read
  std::array<uint8_t, kBlobHeaderSize> image{};
  Seek(0, 0);
  Read(image.data(), kBlobHeaderSize);
  Cipher(image.data(), image.size());
  // Assigned only after a complete read, so a failed one leaves the old header in place; the
  // rollback of a flush relies on this.
  header_ = image;
}

void TBlobFile::WriteHeader() {
  le::PutU32(&header_[kCounterAt], GetChangeCounter() + 1);
  // A copy is enciphered, since the getters need header_ in plain form.
  std::array<uint8_t, kBlobHeaderSize> image = header_;
  Cipher(image.data(), image.size());
  Seek(0, 0);
  Write(image.data(), kBlobHeaderSize);
}

// The header changes stay in memory until WriteHeader. The change counter is kept, so its next
// value still differs from what other handles remember.
void TBlobFile::EmptyFile() {
  Seek(kBlobHeaderSize, 0);
  Truncate();
  header_[kVersionAt] = kBlobFileVersion;
  SetFreeListHead(0);
  SetEndOffset(kBlobHeaderSize);
}

void TBlobFile::CheckForChanges() {
  if (headerCurrent_) return;
  CheckForChanges(ReadChangeCounter());
}

void TBlobFile::CheckForChanges(uint32_t onDisk) {
  if (headerCurrent_ || onDisk == GetChangeCounter()) return;
  // Read before the cache is dropped: if this raises, the old counter stays and the next check
  // tries again.
  ReadHeader();
  ClearBlockCache();
}

uint32_t TBlobFile::ReadChangeCounter() {
  // The counter is the first 4 bytes of the header, enciphered with it.
  uint8_t counter[4] = {};
  Seek(0, 0);
  Read(counter, 4);
  Cipher(counter, 4);
  return le::GetU32(counter);
}

uint32_t TBlobFile::GetChangeCounter() const { return le::GetU32(&header_[kCounterAt]); }
uint32_t TBlobFile::GetFreeListHead() const { return le::GetU32(&header_[kFreeHeadAt]); }
void TBlobFile::SetFreeListHead(uint32_t offset) { le::PutU32(&header_[kFreeHeadAt], offset); }
uint32_t TBlobFile::GetEndOffset() const { return le::GetU32(&header_[kEndOffsetAt]); }
void TBlobFile::SetEndOffset(uint32_t offset) { le::PutU32(&header_[kEndOffsetAt], offset); }

// Tells which offset AllocateBlock would use next, without taking it.
uint32_t TBlobFile::GetNextFreeOffset() const {
  uint32_t head = GetFreeListHead();
  return head != 0 ? head : GetEndOffset();
}

uint32_t TBlobFile::GetBlockCount() const {
  uint32_t end = GetEndOffset();
  if (end <= static_cast<uint32_t>(kBlobHeaderSize)) return 0;
  return (end - kBlobHeaderSize) / static_cast<uint32_t>(blockSize_);
}

bool TBlobFile::IsValidLink(uint32_t offset) const {
  // The lower bound comes first because the unsigned subtraction below would wrap. The end offset
  // itself is refused: no block starts there yet.
  if (offset < static_cast<uint32_t>(kBlobHeaderSize) || offset >= GetEndOffset()) return false;
  return (offset - kBlobHeaderSize) % static_cast<uint32_t>(blockSize_) == 0;
}

void TBlobFile::Cipher(uint8_t* data, size_t length) const {
  if (!owner_->IsEncrypted()) return;
  CipherKeyPair key{};
  owner_->GetRecordKeyPair(key.Low, key.High);
  // Serves both directions, so the cipher must undo itself; each call starts again from the
  // owner's pair.
  EncryptBuffer(data, length, key);
}
