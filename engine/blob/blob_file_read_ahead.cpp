// TBlobFile: reading the blocks ahead of a pass in big pieces.
#include <algorithm>

#include "engine/blob/blob_file.h"

void TBlobFile::BeginReadAhead() { ++readAheadDepth_; }

void TBlobFile::EndReadAhead() {
  if (readAheadDepth_ == 0 || --readAheadDepth_ > 0) return;
  DropReadWindow();
  ForgetReadAhead();
  // The buffer stays for the next pass (a load on every record), until the
  // file closes.
}

void TBlobFile::ReadAhead(uint32_t offset) {
  if (inMemory_) return;
  const int64_t at = offset;
  const int64_t b = blockSize_;
  const int64_t end = aheadOffset_ + aheadSize_;
  if (at >= aheadOffset_ && at + b <= end) return;
  // A pass that goes on, forward or backward, doubles the piece; a jump
  // starts small again, so that scattered chains cost about one block each.
  const int64_t most = std::max<int64_t>(1, kReadAheadBytes / b) * b;
  const int64_t first = std::max<int64_t>(1, kFirstReadAheadBytes / b) * b;
  const bool forward = aheadSize_ > 0 && at >= end && at < end + most;
  const bool backward = aheadSize_ > 0 && at < aheadOffset_ && at + b > aheadOffset_ - most;
  int64_t length = forward || backward ? std::min(aheadSize_ * 2, most) : first;
  // Whole blocks, and no further than the blocks the file has.
  int64_t start = at;
  if (backward) {
    start = std::max<int64_t>(at + b - length, kBlobHeaderSize);
    length = at + b - start;
  } else {
    length = std::min<int64_t>(length, int64_t{GetEndOffset()} - at);
  }
  if (length <= b) {
    ForgetReadAhead();
    return;
  }
  // Grown as the pieces grow: a short value does not clear the largest piece.
  if (aheadBytes_.size() < static_cast<size_t>(length)) aheadBytes_.resize(static_cast<size_t>(length));
  // A failed read leaves no window: the block's own read then meets the
  // failure, or reads past it.
  FillReadWindow(start, aheadBytes_.data(), static_cast<int32_t>(length));
  aheadOffset_ = start;
  aheadSize_ = length;
}

void TBlobFile::Write(const void* buffer, int32_t count) {
  ForgetReadAhead();
  TFileHandler::Write(buffer, count);
}

void TBlobFile::Truncate() {
  ForgetReadAhead();
  TFileHandler::Truncate();
}
