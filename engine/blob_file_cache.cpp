// TBlobFile: the block cache. Most recently used block first; only clean,
// unpinned blocks are evicted, and never the front one.
#include <algorithm>
#include <vector>

#include "engine/blob_file.h"

TBlock* TBlobFile::PutFront(std::unique_ptr<TBlock> block) {
  uint32_t offset = block->Offset();
  cache_.push_front(std::move(block));
  index_[offset] = cache_.begin();
  return cache_.front().get();
}

TBlock* TBlobFile::GetBlock(uint32_t offset) {
  auto found = index_.find(offset);
  if (found != index_.end()) {
    cache_.splice(cache_.begin(), cache_, found->second);
    return cache_.front().get();
  }
  // Only allocation appends: a link must name an existing block.
  if (!IsValidLink(offset)) Raise(ec::BlobsCorrupt);
  return ReadBlock(offset);
}

TBlock* TBlobFile::ReadBlock(uint32_t offset) {
  if (static_cast<int>(cache_.size()) >= capacity_) EvictBlock();
  // Zeroed, so that a block cut short by the end of the file reads as zeros.
  std::vector<uint8_t> image(static_cast<size_t>(blockSize_), 0);
  Seek(offset, 0);
  Read(image.data(), blockSize_);
  auto block = std::make_unique<TBlock>(this, offset, blockSize_);
  block->LoadFromDiskImage(image.data());
  return PutFront(std::move(block));
}

TBlock* TBlobFile::AppendBlock() {
  uint32_t offset = GetEndOffset();
  if (static_cast<int>(cache_.size()) >= capacity_) EvictBlock();
  TBlock* block = PutFront(std::make_unique<TBlock>(this, offset, blockSize_));
  SetEndOffset(offset + static_cast<uint32_t>(blockSize_));
  return block;
}

bool TBlobFile::EvictOne() {
  if (cache_.size() < 2) return false;
  // From the least recently used end, stopping before the front entry.
  for (auto it = std::prev(cache_.end()); it != cache_.begin(); --it) {
    TBlock* block = it->get();
    if (block->Dirty() || block->Pinned()) continue;
    index_.erase(block->Offset());
    cache_.erase(it);
    return true;
  }
  return false;
}

void TBlobFile::EvictBlock() {
  if (EvictOne()) return;
  FlushBlocks();
  if (!EvictOne()) Raise(ec::BlobsCorrupt);
}

std::vector<uint32_t> TBlobFile::DirtyBlockOffsets() const {
  std::vector<uint32_t> offsets;
  for (const auto& block : cache_)
    if (block->Dirty()) offsets.push_back(block->Offset());
  return offsets;
}

void TBlobFile::FlushBlocks() {
  std::vector<TBlock*> dirty;
  for (auto& block : cache_)
    if (block->Dirty()) dirty.push_back(block.get());
  if (dirty.empty()) return;
  std::sort(dirty.begin(), dirty.end(),
            [](const TBlock* a, const TBlock* b) { return a->Offset() < b->Offset(); });
  const size_t b = static_cast<size_t>(blockSize_);
  std::vector<uint8_t> buffer(b * dirty.size());
  size_t start = 0;
  while (start < dirty.size()) {
    size_t end = start + 1;
    while (end < dirty.size() &&
           int64_t{dirty[end]->Offset()} == int64_t{dirty[end - 1]->Offset()} + blockSize_)
      ++end;
    for (size_t i = start; i < end; ++i) dirty[i]->SaveToDiskImage(buffer.data() + (i - start) * b);
    Seek(dirty[start]->Offset(), 0);
    Write(buffer.data(), static_cast<int32_t>((end - start) * b));
    // Clean only once the run is on disk: a failed write keeps them dirty.
    for (size_t i = start; i < end; ++i) dirty[i]->SetDirty(false);
    start = end;
  }
}

void TBlobFile::TrimBlockCache() {
  capacity_ = kBlockCacheBytes / blockSize_;
  auto it = cache_.end();
  while (static_cast<int>(cache_.size()) > capacity_ && it != cache_.begin()) {
    --it;
    TBlock* block = it->get();
    if (block->Dirty() || block->Pinned()) continue;
    index_.erase(block->Offset());
    it = cache_.erase(it);
  }
}

void TBlobFile::ClearBlockCache() {
  index_.clear();
  cache_.clear();
}
