#include "engine/blob/blob_buffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/blob/blob_file.h"

TBlobBuffer::TBlobBuffer(TBlobFile* owner) : owner_(owner) {}

void TBlobBuffer::Reserve(size_t size) {
  if (size <= data_.capacity()) return;
  // Doubling keeps a value written piece by piece linear.
  const size_t capacity = std::min(std::max(size, data_.capacity() * 2), size_t{INT32_MAX});
  if (!data_.Resize(capacity, static_cast<size_t>(size_))) owner_->Raise(ec::OutOfMemory);
}

void TBlobBuffer::SetSize(int32_t newSize) {
  if (newSize == size_) return;
  modified_ = true;
  if (newSize <= 0) {
    data_.Reset();
    size_ = 0;
    return;
  }
  const size_t size = static_cast<size_t>(newSize);
  if (size > static_cast<size_t>(size_)) {
    Reserve(size);
    std::memset(data_.data() + size_, 0, size - static_cast<size_t>(size_));  // new bytes are zero
  } else if (data_.capacity() / 2 > size) {
    (void)data_.Resize(size, size);  // kept as it is when it cannot shrink
  }
  size_ = newSize;
}

uint8_t* TBlobBuffer::Room(int32_t offset, int32_t count) {
  modified_ = true;
  const size_t end = static_cast<size_t>(offset) + static_cast<size_t>(count);
  if (end > static_cast<size_t>(size_)) {
    Reserve(end);
    if (offset > size_) std::memset(data_.data() + size_, 0, static_cast<size_t>(offset - size_));
    size_ = static_cast<int32_t>(end);
  }
  return data_.data() + offset;
}

void TBlobBuffer::Load(uint32_t expectedOwner) {
  TBlobFile& file = *owner_;
  // A value's blocks mostly lie one after another: read in big pieces.
  TBlobReadAhead ahead(&file);
  TChainWalk walk;
  if (!file.IsValidLink(firstBlock_)) file.Raise(ec::BlobsCorrupt);
  TBlockPin current(file.GetBlock(firstBlock_));
  if (current->OwnerRecord() != expectedOwner) file.Raise(ec::BlobsCorrupt);
  // A size the file's blocks cannot hold is damage, not a reason to allocate.
  const int64_t room = int64_t{file.GetBlockCount()} * file.GetBlockDataSize();
  const int64_t total = current->TotalSize();
  if (total > INT32_MAX || total > room) file.Raise(ec::BlobsCorrupt);
  // A chain holding bytes under a total of 0 is damage, not an empty value.
  if (total == 0 && current->BytesUsed() != 0) file.Raise(ec::BlobsCorrupt);
  SetSize(static_cast<int32_t>(total));
  int64_t position = 0;
  while (position < size_) {
    walk.Mark(current->Offset());
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(file.GetBlockDataSize(), size_ - position));
    if (current->ReadData(0, n, data_.data() + position) < n) break;
    position += n;
    // The total ends where the chain ends: in the last block, at its last
    // byte used. More bytes behind it mean a total that lost some.
    if (position == size_) {
      const int32_t used = std::min<int32_t>(current->BytesUsed(), file.GetBlockDataSize());
      if (used != n || current->NextBlock() != 0) file.Raise(ec::BlobsCorrupt);
      break;
    }
    const uint32_t next = current->NextBlock();
    if (next == 0) break;
    if (!file.IsValidLink(next) || walk.Visited(next)) file.Raise(ec::BlobsCorrupt);
    TBlock* following = file.GetBlock(next);
    if (following->OwnerRecord() != expectedOwner) file.Raise(ec::BlobsCorrupt);
    current.Reset(following);
  }
  modified_ = false;
  if (position < size_) file.Raise(ec::EndOfBlob);
}

void TBlobBuffer::Save() {
  TBlobFile& file = *owner_;
  if (size_ <= 0) return;
  if (firstBlock_ == 0 && file.AppendChain(recordNumber_, data_.data(), size_, firstBlock_)) {
    modified_ = false;
    return;
  }
  TChainWalk walk;
  TBlockPin current;
  if (firstBlock_ == 0) {
    current.Reset(file.AllocateBlock());
    firstBlock_ = current->Offset();
    current->SetOwnerRecord(recordNumber_);
  } else {
    if (!file.IsValidLink(firstBlock_)) file.Raise(ec::BlobsCorrupt);
    current.Reset(file.GetBlock(firstBlock_));
    if (current->OwnerRecord() != recordNumber_) file.Raise(ec::BlobsCorrupt);
  }
  current->SetTotalSize(static_cast<uint32_t>(size_));
  int64_t position = 0;
  for (;;) {
    walk.Mark(current->Offset());
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(file.GetBlockDataSize(), size_ - position));
    current->WriteData(0, n, data_.data() + position);
    position += n;
    if (position == size_) break;
    // Reuse the next block of the chain when the link is sound, else cut the
    // chain there and continue in a fresh block.
    TBlock* following = nullptr;
    const uint32_t next = current->NextBlock();
    if (next != 0 && file.IsValidLink(next) && !walk.Visited(next)) {
      TBlock* candidate = file.GetBlock(next);
      if (candidate->OwnerRecord() == recordNumber_) following = candidate;
    }
    if (!following) {
      following = file.AllocateBlock();
      // A free list that leads into this chain would overwrite it.
      if (walk.Visited(following->Offset())) file.Raise(ec::BlobsCorrupt);
    }
    current->SetNextBlock(following->Offset());
    following->SetPrevBlock(current->Offset());
    following->SetOwnerRecord(recordNumber_);
    following->SetTotalSize(0);
    current.Reset(following);
  }
  // The old chain was longer: give the rest back, within the same walk.
  const uint32_t surplus = current->NextBlock();
  if (surplus != 0) {
    file.ReleaseChain(walk, surplus, recordNumber_);
    current->SetNextBlock(0);
  }
  modified_ = false;
}

void TBlobBuffer::FreeChain() {
  if (firstBlock_ != 0) owner_->FreeBlob(firstBlock_, recordNumber_);
}

TBlobBuffer* TOpenBlobTable::Add(TBlobFile* owner) {
  if (Count() >= kCapacity) return nullptr;
  int32_t handle = lastHandle_;
  do {
    handle = handle == INT32_MAX ? 1 : handle + 1;
  } while (Find(handle));
  lastHandle_ = handle;
  slots_.push_back(std::make_unique<TBlobBuffer>(owner));
  TBlobBuffer& slot = *slots_.back();
  slot.handle_ = handle;
  if (!spares_.empty()) {
    auto largest = std::max_element(spares_.begin(), spares_.end(), [](const auto& a, const auto& b) {
      return a.capacity() < b.capacity();
    });
    slot.data_ = std::move(*largest);
    spares_.erase(largest);
  }
  return &slot;
}

void TOpenBlobTable::Keep(TBlobBuffer& slot) {
  platform::LargeBlock& block = slot.data_;
  // Mapped blocks are large: they go back to the system at once.
  if (block.capacity() == 0 || block.capacity() > kSpareBytes) return;
  if (spares_.size() < kSpareCount) {
    spares_.push_back(std::move(block));
    return;
  }
  auto smallest = std::min_element(spares_.begin(), spares_.end(), [](const auto& a, const auto& b) {
    return a.capacity() < b.capacity();
  });
  if (smallest->capacity() < block.capacity()) *smallest = std::move(block);
}

TBlobBuffer* TOpenBlobTable::Find(int32_t handle) const {
  if (handle <= 0) return nullptr;
  for (const auto& slot : slots_)
    if (slot->handle_ == handle) return slot.get();
  return nullptr;
}

bool TOpenBlobTable::Remove(int32_t handle) {
  auto it = std::find_if(slots_.begin(), slots_.end(),
                         [handle](const auto& slot) { return slot->handle_ == handle; });
  if (handle <= 0 || it == slots_.end()) return false;
  Keep(**it);
  slots_.erase(it);
  return true;
}

void TOpenBlobTable::Clear() {
  for (auto& slot : slots_) Keep(*slot);
  slots_.clear();
}

void TOpenBlobTable::Release() {
  slots_.clear();
  spares_.clear();
}
