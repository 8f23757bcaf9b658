// TBlobFile: the block cache. Most recently used block first; only clean,
// unpinned blocks are evicted, and never the front one. Inside a write scope
// the blocks the write touched are not evicted and nothing is flushed.
#include <algorithm>
#include <span>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/write_runs.h"

TBlock* TBlobFile::PutFront(std::unique_ptr<TBlock> block) {
  uint32_t offset = block->Offset();
  cache_.push_front(std::move(block));
  index_[offset] = cache_.begin();
  return cache_.front().get();
}

TBlock* TBlobFile::GetBlock(uint32_t offset) {
  auto found = index_.find(offset);
  TBlock* block = nullptr;
  if (found != index_.end()) {
    cache_.splice(cache_.begin(), cache_, found->second);
    block = cache_.front().get();
  } else {
    // Only allocation appends: a link must name an existing block.
    if (!IsValidLink(offset)) Raise(ec::BlobsCorrupt);
    block = ReadBlock(offset);
  }
  if (inScope_) Remember(block);
  return block;
}

TBlock* TBlobFile::ReadBlock(uint32_t offset) {
  // The evicted block's memory takes the new one: a pass along many chains
  // allocates nothing per block.
  std::unique_ptr<TBlock> block;
  if (static_cast<int>(cache_.size()) >= capacity_) block = EvictBlock();
  // Zeroed, so that a block cut short by the end of the file reads as zeros.
  std::vector<uint8_t>& image = readImage_;
  image.assign(static_cast<size_t>(blockSize_), 0);
  if (readAheadDepth_ > 0) ReadAhead(offset);
  Seek(offset, 0);
  Read(image.data(), blockSize_);
  if (block && block->DataSize() == GetBlockDataSize()) {
    block->offset_ = offset;
  } else {
    block = TBlock::Make(this, offset, blockSize_);
  }
  block->LoadFromDiskImage(image.data());
  return PutFront(std::move(block));
}

TBlock* TBlobFile::AppendBlock() {
  uint32_t offset = GetEndOffset();
  // The evicted block's memory takes the new one, cleared. Blocks a write
  // scope keeps for their before-images do not count: what it appends stays
  // within the capacity.
  std::unique_ptr<TBlock> block;
  const size_t kept = inScope_ ? before_.size() : 0;
  if (cache_.size() >= static_cast<size_t>(capacity_) + kept) block = EvictBlock();
  DropBlock(offset);  // a stale block left beyond the end by a roll back
  if (block && block->DataSize() == GetBlockDataSize()) {
    block->offset_ = offset;
    block->Clear();
  } else {
    block = TBlock::Make(this, offset, blockSize_);
  }
  TBlock* appended = PutFront(std::move(block));
  // Sorted, so that lookups and a flushed run's removal are no linear scans.
  auto at = std::lower_bound(offDisk_.begin(), offDisk_.end(), offset);
  if (at == offDisk_.end() || *at != offset) offDisk_.insert(at, offset);
  SetEndOffset(offset + static_cast<uint32_t>(blockSize_));
  return appended;
}

std::unique_ptr<TBlock> TBlobFile::EvictOne() {
  if (cache_.size() < 2) return nullptr;
  // From the least recently used end, stopping before the front entry. The
  // blocks that cannot go move, in their order, right behind the front, so
  // that the next search does not pass them again (a run of writes leaves
  // its dirty blocks at the end, and each append of the next write would
  // walk over them); a search that finds none leaves the order as it was.
  size_t left = cache_.size() - 1;
  for (auto it = std::prev(cache_.end()); left > 0; --left) {
    const auto earlier = std::prev(it);
    TBlock* block = it->get();
    if (block->Dirty() || block->Pinned() || (inScope_ && before_.count(block->Offset()))) {
      cache_.splice(std::next(cache_.begin()), cache_, it);
      it = earlier;
      continue;
    }
    index_.erase(block->Offset());
    std::unique_ptr<TBlock> evicted = std::move(*it);
    cache_.erase(it);
    return evicted;
  }
  return nullptr;
}

std::unique_ptr<TBlock> TBlobFile::EvictBlock() {
  // Every block a write scope reads stays to its end: once none could go,
  // none can until then, and the cache is not searched again (a large BLOB
  // saved would cost a search per block).
  if (inScope_ && scopeFull_) return nullptr;
  if (auto evicted = EvictOne()) return evicted;
  if (inScope_) {
    // Blocks the scope appended lie past the file's end at its start: they
    // go to disk and make room (a roll back cuts the file back).
    if (WriteScopeAppends())
      if (auto evicted = EvictOne()) return evicted;
    scopeFull_ = true;
    return nullptr;  // grows; trimmed after the scope
  }
  FlushBlocks();
  auto evicted = EvictOne();
  if (!evicted) Raise(ec::BlobsCorrupt);
  return evicted;
}

void TBlobFile::NoteDirty(TBlock& block) {
  if (block.dirty_)
    dirtyBlocks_.Add(block);
  else
    dirtyBlocks_.Remove(block);
}

void TBlobFile::BeforeFirstChange(TBlock& block) {
  if (!KeepsClean()) return;
  cleanImage_.resize(static_cast<size_t>(blockSize_));
  block.SaveToDiskImage(cleanImage_.data());
  KeepClean(block.Offset(), cleanImage_.data(), cleanImage_.size());
}

std::vector<uint32_t> TBlobFile::DirtyBlockOffsets() const {
  std::vector<uint32_t> offsets;
  offsets.reserve(dirtyBlocks_.size());
  for (const TBlock* block : dirtyBlocks_.Items()) offsets.push_back(block->Offset());
  return offsets;
}

void TBlobFile::FlushBlocks() {
  if (dirtyBlocks_.empty()) return;
  // A copy: the blocks leave the list as they turn clean.
  WriteBlocks(dirtyBlocks_.Items());
}

bool TBlobFile::WriteScopeAppends() {
  std::vector<TBlock*> appended;
  for (TBlock* block : dirtyBlocks_.Items())
    if (block->Offset() >= scopeEndOffset_) appended.push_back(block);
  if (appended.empty()) return false;
  scopeWroteAhead_ = true;  // also when only part of them reaches the file
  WriteBlocks(std::move(appended));
  // The blocks the scope keeps go right behind the newest, so that the
  // search for room meets the blocks just written first, not all of those.
  if (cache_.size() < 2) return true;
  const auto behindFront = std::next(cache_.begin());
  for (auto it = behindFront; it != cache_.end();) {
    const auto next = std::next(it);
    if (before_.count((*it)->Offset())) cache_.splice(behindFront, cache_, it);
    it = next;
  }
  return true;
}

void TBlobFile::WriteBlocks(std::vector<TBlock*> dirty) {
  const size_t b = static_cast<size_t>(blockSize_);
  // Runs in pieces, so that the buffer never holds the whole cache.
  std::vector<uint8_t> buffer;
  WriteInRuns(dirty, [](const TBlock* block) { return block->Offset(); }, blockSize_, RunEntryLimit(b),
              [&](std::span<TBlock*> run) {
                buffer.resize(run.size() * b);
                for (size_t i = 0; i < run.size(); ++i) run[i]->SaveToDiskImage(buffer.data() + i * b);
                Seek(run.front()->Offset(), 0);
                Write(buffer.data(), static_cast<int32_t>(buffer.size()));
                // Clean only once the run is on disk: a failed write keeps them dirty.
                for (TBlock* block : run) block->SetDirty(false);
                // The run holds every block from its first offset to its last.
                offDisk_.erase(std::lower_bound(offDisk_.begin(), offDisk_.end(), run.front()->Offset()),
                               std::upper_bound(offDisk_.begin(), offDisk_.end(), run.back()->Offset()));
              });
}

bool TBlobFile::AppendChain(uint32_t recordNumber, const uint8_t* data, int32_t size, uint32_t& first) {
  const int64_t b = blockSize_;
  const int64_t room = GetBlockDataSize();
  const int64_t count = size > 0 ? (int64_t{size} + room - 1) / room : 0;
  const int64_t piece = static_cast<int64_t>(RunEntryLimit(static_cast<size_t>(b)));
  if (!inScope_ || GetFreeListHead() != 0 || count < piece) return false;
  const uint32_t end = GetEndOffset();
  if (end < static_cast<uint32_t>(kBlobHeaderSize) || (end - kBlobHeaderSize) % static_cast<uint32_t>(b) != 0)
    Raise(ec::BlobsCorrupt);
  if (int64_t{end} + count * b > kBlobFileLimit) Raise(ec::WriteError);
  // Blocks beyond the end offset were written by a writer that never got to
  // its header: appending would overwrite them.
  const int64_t diskSize = KnownDiskSize();
  if (diskSize > int64_t{end}) Raise(ec::BlobsCorrupt);
  if (scopeFileSize_ < 0) scopeFileSize_ = diskSize;
  scopeWroteAhead_ = true;  // also when only part of it reaches the file
  const auto offsetOf = [&](int64_t i) { return static_cast<uint32_t>(end + i * b); };
  // Pieces of whole blocks, at most the read-ahead's size each.
  const int64_t perPiece = std::max<int64_t>(1, kReadAheadBytes / b);
  chainImage_.resize(static_cast<size_t>(std::min(count, perPiece) * b));
  for (int64_t start = 0; start < count; start += perPiece) {
    const int64_t stop = std::min(count, start + perPiece);
    for (int64_t i = start; i < stop; ++i) {
      DropBlock(offsetOf(i));  // a stale block left beyond the end by a roll back
      const int64_t at = i * room;
      TBlock::MakeDiskImage(*this, blockSize_, i == 0 ? 0 : offsetOf(i - 1), i + 1 == count ? 0 : offsetOf(i + 1),
                            recordNumber, i == 0 ? static_cast<uint32_t>(size) : 0, data + at,
                            static_cast<int32_t>(std::min<int64_t>(room, size - at)),
                            chainImage_.data() + (i - start) * b);
    }
    Seek(offsetOf(start), 0);
    Write(chainImage_.data(), static_cast<int32_t>((stop - start) * b));
  }
  offDisk_.erase(std::lower_bound(offDisk_.begin(), offDisk_.end(), end), offDisk_.end());
  SetEndOffset(offsetOf(count));
  first = end;
  return true;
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
  before_.clear();
  scopeDirty_.clear();
  offDisk_.clear();
  inScope_ = false;
}

void TBlobFile::DropBlock(uint32_t offset) {
  auto found = index_.find(offset);
  if (found == index_.end()) return;
  cache_.erase(found->second);
  index_.erase(found);
}

void TBlobFile::Remember(TBlock* block) {
  // A block appended in the scope has nothing to put back.
  if (block->Offset() >= scopeEndOffset_) return;
  auto [it, added] = before_.try_emplace(block->Offset());
  if (!added) return;
  it->second.resize(static_cast<size_t>(blockSize_));
  block->SaveToDiskImage(it->second.data());
  if (block->Dirty()) scopeDirty_.push_back(block->Offset());
}

void TBlobFile::BeginWrite() {
  if (inScope_) return;
  inScope_ = true;
  scopeFull_ = false;
  scopeWroteAhead_ = false;
  before_.clear();
  scopeDirty_.clear();
  scopeFileSize_ = -1;
  scopeFreeHead_ = GetFreeListHead();
  scopeEndOffset_ = GetEndOffset();
  scopeHeader_ = header_;
}

void TBlobFile::CommitWrite() {
  inScope_ = false;
  scopeFull_ = false;
  before_.clear();
  scopeDirty_.clear();
}

bool TBlobFile::KnownBlockImage(uint32_t offset, uint8_t* image, bool& appended) const {
  appended = false;
  if (!inScope_) return false;
  if (offset >= scopeEndOffset_) {
    appended = true;
    return false;
  }
  auto found = before_.find(offset);
  if (found == before_.end()) return false;
  // A block clean when the scope first fetched it held the bytes last read
  // from or written to the file (decoding and encoding a block give the
  // same bytes: every header field is decoded, the data kept as it is).
  if (std::find(scopeDirty_.begin(), scopeDirty_.end(), offset) != scopeDirty_.end()) return false;
  if (std::binary_search(offDisk_.begin(), offDisk_.end(), offset)) return false;
  std::copy(found->second.begin(), found->second.end(), image);
  return true;
}

void TBlobFile::ScopeHeaderImage(uint8_t* image) const {
  std::copy(scopeHeader_.begin(), scopeHeader_.end(), image);
  Cipher(image, kBlobHeaderSize);
}

void TBlobFile::RollBackWrite() {
  if (!inScope_) return;
  inScope_ = false;
  scopeFull_ = false;
  auto before = std::move(before_);
  before_.clear();
  // The blocks appended in the scope go.
  for (auto it = cache_.begin(); it != cache_.end();) {
    if ((*it)->Offset() < scopeEndOffset_) {
      ++it;
      continue;
    }
    index_.erase((*it)->Offset());
    it = cache_.erase(it);
  }
  for (auto& [offset, image] : before) {
    TBlock* block = nullptr;
    auto found = index_.find(offset);
    if (found != index_.end()) {
      block = found->second->get();
    } else {  // trimmed in the scope: back in, least recently used
      cache_.push_back(TBlock::Make(this, offset, blockSize_));
      index_[offset] = std::prev(cache_.end());
      block = cache_.back().get();
    }
    block->LoadFromDiskImage(image.data());
    block->SetDirty(true);
  }
  SetFreeListHead(scopeFreeHead_);
  SetEndOffset(scopeEndOffset_);
  // Appended blocks written to make room: the file is cut back.
  if (scopeWroteAhead_ && scopeFileSize_ >= 0) {
    scopeWroteAhead_ = false;
    Seek(scopeFileSize_, 0);
    Truncate();
  }
}
