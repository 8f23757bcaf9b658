// TBlobFile: repair of the header, of one chain, and of the free list.
#include <algorithm>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/blob/blob_file_owner.h"
#include "engine/repair/data_file_repair_log.h"

bool TBlobFile::InUse(uint32_t offset) const {
  const uint32_t k = (offset - kBlobHeaderSize) / static_cast<uint32_t>(blockSize_);
  return offset >= static_cast<uint32_t>(kBlobHeaderSize) && k < inUse_.size() && inUse_[k];
}

void TBlobFile::MarkInUse(uint32_t offset) {
  const uint32_t k = (offset - kBlobHeaderSize) / static_cast<uint32_t>(blockSize_);
  if (k >= inUse_.size()) inUse_.resize(k + 1, false);
  inUse_[k] = true;
}

void TBlobFile::RepairHeader() {
  ClearBlockCache();
  const int64_t b = blockSize_;
  const int64_t size = GetFileSize();
  int64_t end = size;
  if (size > kBlobHeaderSize && (size - kBlobHeaderSize) % b != 0) {
    owner_->DoRepairLog(repair_log::BlockAlignment());
    end = kBlobHeaderSize + (size - kBlobHeaderSize) / b * b;
  }
  // No block of a table reaches the lock region.
  end = std::min(end, kBlobHeaderSize + (kBlobFileLimit - kBlobHeaderSize) / b * b);
  if (end < size) {
    Seek(end, 0);
    Truncate();
  }
  end = std::max<int64_t>(end, kBlobHeaderSize);
  header_[8] = kBlobFileVersion;
  SetFreeListHead(0);
  SetEndOffset(static_cast<uint32_t>(end));
  inUse_.assign(GetBlockCount(), false);
}

void TBlobFile::VerifyBlob(uint32_t& first, uint32_t recordNumber) {
  if (first == 0) return;
  // A first block outside the file, or another chain's, is not this record's value.
  if (!IsValidLink(first) || InUse(first)) {
    owner_->DoRepairLog(repair_log::BlobOffset(recordNumber));
    first = 0;
    return;
  }
  TBlockPin head(GetBlock(first));
  if (head->OwnerRecord() != recordNumber) {
    owner_->DoRepairLog(repair_log::BlobOffset(recordNumber));
    first = 0;
    return;
  }
  TChainWalk walk;
  std::vector<uint32_t> chain;
  TBlockPin current(head.get());
  const int dataSize = GetBlockDataSize();
  int64_t counted = 0;
  bool cutShort = false;
  for (;;) {
    walk.Mark(current->Offset());
    chain.push_back(current->Offset());
    const int used = std::min<int>(current->BytesUsed(), dataSize);
    counted += used;
    const uint32_t next = current->NextBlock();
    if (next == 0) break;
    const char* bad = nullptr;
    TBlock* following = FollowLink(walk, next, recordNumber, true, bad);
    if (bad) {
      owner_->DoRepairLog(repair_log::BadPointer(bad, recordNumber));
      current->SetNextBlock(0);
      break;
    }
    // A value fills every block but its last: a short block ends it, and an
    // empty one is no part of it.
    if (used < dataSize || following->BytesUsed() == 0) {
      cutShort = true;
      current->SetNextBlock(0);
      break;
    }
    following->SetPrevBlock(current->Offset());
    current.Reset(following);
  }
  head->SetPrevBlock(0);
  if (counted != int64_t{head->TotalSize()} || cutShort) {
    head->SetTotalSize(static_cast<uint32_t>(counted));
    owner_->DoRepairLog(repair_log::SizeMismatch(recordNumber));
  }
  if (counted == 0) {
    first = 0;  // an empty value has no chain; its blocks go to the free list
    return;
  }
  for (uint32_t offset : chain) MarkInUse(offset);
}

void TBlobFile::RebuildFreeList() {
  uint32_t count = GetBlockCount();
  while (count > 0 && !InUse(kBlobHeaderSize + (count - 1) * static_cast<uint32_t>(blockSize_))) --count;
  const uint32_t end = kBlobHeaderSize + count * static_cast<uint32_t>(blockSize_);
  if (end < GetEndOffset()) {
    // Nothing beyond the new end may be written back by the flush.
    for (auto it = cache_.begin(); it != cache_.end();) {
      if ((*it)->Offset() >= end) {
        index_.erase((*it)->Offset());
        it = cache_.erase(it);
      } else {
        ++it;
      }
    }
    SetEndOffset(end);
    Seek(end, 0);
    Truncate();
  }
  // Released from the end down, so that allocation takes the lowest first.
  SetFreeListHead(0);
  for (uint32_t k = count; k-- > 0;) {
    const uint32_t offset = kBlobHeaderSize + k * static_cast<uint32_t>(blockSize_);
    if (!InUse(offset)) ReleaseBlock(GetBlock(offset));
  }
  std::vector<bool>().swap(inUse_);
}
