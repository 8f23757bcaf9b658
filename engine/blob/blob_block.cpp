#include "engine/blob/blob_block.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/format/le_codec.h"

TBlock::~TBlock() { SetDirty(false); }

void TBlock::SetDirty(bool value) {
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
  asOnDisk_ = false;
}

void TBlock::LoadFromDiskImage(uint8_t* image) {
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

void TBlock::SaveToDiskImage(uint8_t* image) const {
  le::PutU32(image + 0, prevBlock_);
  le::PutU32(image + 4, nextBlock_);
  le::PutU16(image + 8, bytesUsed_);
  le::PutU32(image + 10, ownerRecord_);
  le::PutU32(image + 14, totalSize_);
  std::memcpy(image + kBlockHeaderSize, DataArea(), dataSize_);
  owner_->Cipher(image, kBlockHeaderSize);
  owner_->Cipher(image + kBlockHeaderSize, dataSize_);
}

int32_t TBlock::ReadData(int32_t offset, int32_t count, void* destination) const {
  const int64_t size = static_cast<int64_t>(dataSize_);
  if (offset < 0 || count < 0 || int64_t{offset} + count > size) owner_->Raise(ec::InvalidBlobLength);
  // A damaged bytes-used field never reads past the data area.
  const int64_t used = std::min<int64_t>(bytesUsed_, size);
  const int64_t n = std::clamp<int64_t>(used - offset, 0, count);
  if (n > 0) std::memcpy(destination, DataArea() + offset, static_cast<size_t>(n));
  return static_cast<int32_t>(n);
}

int32_t TBlock::WriteData(int32_t offset, int32_t count, const void* source) {
  const int64_t size = static_cast<int64_t>(dataSize_);
  if (offset < 0 || count < 0 || int64_t{offset} + count > size) owner_->Raise(ec::InvalidBlobLength);
  WillChange();
  if (count > 0) std::memcpy(DataArea() + offset, source, static_cast<size_t>(count));
  bytesUsed_ = static_cast<uint16_t>(offset + count);
  SetDirty(true);
  return count;
}

void TBlock::Change(uint32_t& field, uint32_t value) {
  if (field == value) return;
  WillChange();
  field = value;
  SetDirty(true);
}

void TBlock::SetTotalSize(uint32_t value) { Change(totalSize_, value); }

void TBlock::SetOwnerRecord(uint32_t value) { Change(ownerRecord_, value); }

void TBlock::SetPrevBlock(uint32_t value) { Change(prevBlock_, value); }

void TBlock::SetNextBlock(uint32_t value) { Change(nextBlock_, value); }
