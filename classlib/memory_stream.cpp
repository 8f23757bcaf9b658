/*
 * Keeps the contents in a byte vector with one position that reads, writes and seeks share. The
 * position stays within 0 to MaxSize but may lie beyond the end of the data. The file versions of
 * loading and saving open a TFileStream and hand it to the stream versions.
 */
#include "classlib/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "classlib/db_consts.h"
#include "classlib/file_stream.h"
#include "classlib/format.h"

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  const auto size = static_cast<int64_t>(data_.size());
  if (Count <= 0 || position_ >= size) return 0;
  // With 10 bytes held, position 8 and Count 5, this takes min(5, 2) = 2 bytes.
  const auto n = static_cast<int32_t>(std::min<int64_t>(Count, size - position_));
  std::memcpy(Buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // The 64-bit sum cannot overflow, as both terms are at most 2^31 - 1.
  const int64_t end = position_ + Count;
  if (end > MaxSize) throw EWriteError(Format(dbconsts::SStreamTooLarge, {std::to_string(MaxSize)}));
  // Growing may move the block, so pointers taken from Memory() or Bytes() before a write may no
  // longer hold.
  if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end), 0);
  std::memcpy(data_.data() + position_, Buffer, static_cast<size_t>(Count));
  position_ = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = position_;
  if (Origin == TSeekOrigin::soEnd) base = static_cast<int64_t>(data_.size());
  // Both terms lie within +-2^63 only when the offset is sane; check first.
  if ((Offset > 0 && base > MaxSize - Offset) || base + Offset < 0 || base + Offset > MaxSize) {
    throw EStreamError(Format(dbconsts::SStreamPosition, {std::to_string(Offset)}));
  }
  // Seeking beyond the end leaves the size alone until something is written there.
  position_ = base + Offset;
  return position_;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || NewSize > MaxSize) {
    throw EStreamError(Format(dbconsts::SStreamPosition, {std::to_string(NewSize)}));
  }
  data_.resize(static_cast<size_t>(NewSize), 0);
  // Cutting below the position pulls it back to the new end; extending leaves it where it was.
  position_ = std::min(position_, NewSize);
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  Stream.SetPosition(0);
  const int64_t size = Stream.Size();
  if (size > MaxSize) throw EReadError(Format(dbconsts::SStreamTooLarge, {std::to_string(MaxSize)}));
  // The bytes go to a separate vector first, so a failed read leaves the old contents in place.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& Stream) {
  // Writing starts at Stream's current position, with no rewind, and leaves this stream's own
  // position untouched.
  if (!data_.empty()) Stream.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
}

void TMemoryStream::SaveToFile(const std::string& FileName) {
  TFileStream file(FileName, TFileMode::fmCreate);
  SaveToStream(file);
}
