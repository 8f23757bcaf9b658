/*
 * Moves a cached block between its disk image and its decoded fields, and tracks whether it must
 * be written and whether it still equals the file. Data writes and setters keep one order:
 * WillChange tells the owner while the old contents are intact, then the bytes change, then
 * SetDirty(true) notifies the owner. Saving touches neither mark, so SetDirty(false) has to follow
 * a successful write.
 */
#include "engine/blob/blob_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/format/le_codec.h"

TBlock::~TBlock() { SetDirty(false); }

void TBlock::SetDirty(bool value) {
  // Set before the early return, because a freshly loaded block is usually clean already and must
  // still be marked as equal to the file.
  asOnDisk_ = !value;
  if (value == dirty_) return;
  dirty_ = value;
  if (owner_) owner_->NoteDirty(*this);
}

std::unique_ptr<TBlock> TBlock::Make(TBlockOwner* owner, uint32_t offset, int blockSize) {
  const size_t dataSize = static_cast<size_t>(std::max(blockSize - kBlockHeaderSize, 0));
  void* memory = ::operator new(sizeof(TBlock) + dataSize);
  std::unique_ptr<TBlock> block(new (memory) TBlock(owner, offset, dataSize));
  std::memset(block->DataArea(), 0, dataSize);
  return block;
}

void TBlock::Clear() {
  WillChange();
  std::memset(DataArea(), 0, dataSize_);
  bytesUsed_ = 0;
  ownerRecord_ = 0;
  totalSize_ = 0;
  prevBlock_ = 0;
  nextBlock_ = 0;
  SetDirty(false);
  // Has to come after SetDirty(false), which marks the block as equal to the file; a zeroed block
  // need not be.
  asOnDisk_ = false;
}

void TBlock::LoadFromDiskImage(uint8_t* image) {
  // Header and data are two separate cipher runs, as in both image writers; the split must match
  // for images to decode.
  owner_->Cipher(image, kBlockHeaderSize);
  owner_->Cipher(image + kBlockHeaderSize, dataSize_);
  std::memcpy(DataArea(), image + kBlockHeaderSize, dataSize_);
  prevBlock_ = le::GetU32(image + 0);
  nextBlock_ = le::GetU32(image + 4);
  bytesUsed_ = le::GetU16(image + 8);
  ownerRecord_ = le::GetU32(image + 10);
  totalSize_ = le::GetU32(image + 14);
  SetDirty(false);
}

namespace {

void PutHeader(uint8_t* image, uint32_t prev, uint32_t next, uint16_t bytesUsed, uint32_t ownerRecord,
               uint32_t totalSize) {
  le::PutU32(image + 0, prev);
  le::PutU32(image + 4, next);
  le::PutU16(image + 8, bytesUsed);
  le::PutU32(image + 10, ownerRecord);
  le::PutU32(image + 14, totalSize);
}

}  // namespace

void TBlock::SaveToDiskImage(uint8_t* image) const {
  PutHeader(image, prevBlock_, nextBlock_, bytesUsed_, ownerRecord_, totalSize_);
  std::memcpy(image + kBlockHeaderSize, DataArea(), dataSize_);
  owner_->Cipher(image, kBlockHeaderSize);
  owner_->Cipher(image + kBlockHeaderSize, dataSize_);
}

void TBlock::MakeDiskImage(const TBlockOwner& owner, int blockSize, uint32_t prev, uint32_t next,
                           uint32_t ownerRecord, uint32_t totalSize, const uint8_t* data, int32_t count,
                           uint8_t* image) {
  const size_t dataSize = static_cast<size_t>(blockSize - kBlockHeaderSize);
  // With 512-byte blocks the data area is 494 bytes, so a count of 600 stores 494 and a negative
  // one stores 0.
  const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), dataSize);
  PutHeader(image, prev, next, static_cast<uint16_t>(n), ownerRecord, totalSize);
  if (n > 0) std::memcpy(image + kBlockHeaderSize, data, n);
  std::memset(image + kBlockHeaderSize + n, 0, dataSize - n);
  owner.Cipher(image, kBlockHeaderSize);
  owner.Cipher(image + kBlockHeaderSize, dataSize);
}

int32_t TBlock::ReadData(int32_t offset, int32_t count, void* destination) const {
  const int64_t size = static_cast<int64_t>(dataSize_);
  if (offset < 0 || count < 0 || int64_t{offset} + count > size) owner_->Raise(ec::InvalidBlobLength);
  // A damaged bytes-used field never reads past the data area.
  const int64_t used = std::min<int64_t>(bytesUsed_, size);
  // With 100 bytes used, 50 requested at offset 80 give 20, and at offset 120 give 0.
  const int64_t n = std::clamp<int64_t>(used - offset, 0, count);
  if (n > 0) std::memcpy(destination, DataArea() + offset, static_cast<size_t>(n));
  return static_cast<int32_t>(n);
}

int32_t TBlock::WriteData(int32_t offset, int32_t count, const void* source) {
  const int64_t size = static_cast<int64_t>(dataSize_);
  if (offset < 0 || count < 0 || int64_t{offset} + count > size) owner_->Raise(ec::InvalidBlobLength);
  WillChange();
  if (count > 0) std::memcpy(DataArea() + offset, source, static_cast<size_t>(count));
  // Follows the end of this write even downwards: 10 bytes written at offset 0 of a block with 200
  // used leave 10.
  bytesUsed_ = static_cast<uint16_t>(offset + count);
  SetDirty(true);
  return count;
}

void TBlock::Change(uint32_t& field, uint32_t value) {
  // Returning before WillChange keeps a clean block clean and the owner undisturbed when a setter
  // repeats the current value.
  if (field == value) return;
  WillChange();
  field = value;
  SetDirty(true);
}

void TBlock::SetTotalSize(uint32_t value) { Change(totalSize_, value); }

void TBlock::SetOwnerRecord(uint32_t value) { Change(ownerRecord_, value); }

void TBlock::SetPrevBlock(uint32_t value) { Change(prevBlock_, value); }

void TBlock::SetNextBlock(uint32_t value) { Change(nextBlock_, value); }
