// TBlobFile: block allocation, the free list and the release of chains.
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/blob/blob_file_owner.h"

TBlock* TBlobFile::AllocateBlock() {
  TBlock* block = nullptr;
  uint32_t head = GetFreeListHead();
  if (head != 0) {
    if (!IsValidLink(head)) Raise(ec::BlobsCorrupt);
    block = GetBlock(head);
    SetFreeListHead(block->NextBlock());
  } else {
    uint32_t end = GetEndOffset();
    if (end < static_cast<uint32_t>(kBlobHeaderSize) ||
        (end - kBlobHeaderSize) % static_cast<uint32_t>(blockSize_) != 0)
      Raise(ec::BlobsCorrupt);
    if (int64_t{end} + blockSize_ > kBlobFileLimit) Raise(ec::WriteError);
    // Blocks beyond the end offset were written by a writer that never got to
    // its header: appending would overwrite them.
    const int64_t size = KnownDiskSize();
    if (size > int64_t{end}) Raise(ec::BlobsCorrupt);
    // Nothing of this write is on disk yet: the size a failed flush cuts
    // the file back to.
    if (inScope_ && scopeFileSize_ < 0) scopeFileSize_ = size;
    block = AppendBlock();
  }
  block->Clear();
  return block;
}

void TBlobFile::ReleaseBlock(TBlock* block) {
  block->SetNextBlock(GetFreeListHead());
  SetFreeListHead(block->Offset());
}

void TBlobFile::ReportBadLink(const char* what, uint32_t recordNumber) {
  std::string message = std::string(what) + " intra-block pointer in BLOB file for physical record # " +
                        std::to_string(recordNumber) + ", error fixed";
  if (message.size() > 255) message.resize(255);
  owner_->DoRepairLog(message);
}

void TBlobFile::ReleaseChain(TChainWalk& walk, uint32_t first, uint32_t recordNumber) {
  // The start is checked like any link: another record's block is never freed.
  if (!IsValidLink(first)) return ReportBadLink("Invalid", recordNumber);
  if (walk.Visited(first)) return ReportBadLink("Recursive", recordNumber);
  TBlockPin current(GetBlock(first));
  if (current->OwnerRecord() != recordNumber) return ReportBadLink("Invalid", recordNumber);
  for (;;) {
    walk.Mark(current->Offset());
    uint32_t next = current->NextBlock();
    if (next == 0) break;
    const char* bad = nullptr;
    TBlock* following = FollowLink(walk, next, recordNumber, false, bad);
    if (bad) {
      ReportBadLink(bad, recordNumber);
      current->SetNextBlock(0);
      break;
    }
    ReleaseBlock(current.get());
    current.Reset(following);
  }
  ReleaseBlock(current.get());
}

TBlock* TBlobFile::FollowLink(const TChainWalk& walk, uint32_t next, uint32_t recordNumber,
                              bool claimedBad, const char*& bad) {
  bad = "Invalid";
  if (!IsValidLink(next)) return nullptr;
  if (walk.Visited(next)) {
    bad = "Recursive";
    return nullptr;
  }
  if (claimedBad && InUse(next)) return nullptr;
  TBlock* following = GetBlock(next);
  if (following->OwnerRecord() != recordNumber) return nullptr;
  bad = nullptr;
  return following;
}

void TBlobFile::FreeBlob(uint32_t& first, uint32_t recordNumber) {
  if (first == 0) return;
  TChainWalk walk;
  ReleaseChain(walk, first, recordNumber);
  first = 0;
}
