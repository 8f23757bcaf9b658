/*
 * Reads and writes a file through a position kept in this object and passed to each transfer.
 * Nonzero codes from file_ become stream exceptions that carry the system's error text. Read,
 * Write, Seek and a shrinking SetSize move the position, and a failed call leaves it where it was.
 */
#include "classlib/file_stream.h"

#include <cstring>
#include <limits>

#include "classlib/db_consts.h"
#include "classlib/format.h"

namespace {

// Copies the text at once, since a later strerror call may overwrite its buffer.
std::string Reason(int error) { return std::strerror(error); }

}  // namespace

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : fileName_(FileName) {
  if (Mode == TFileMode::fmCreate) {
    if (const int rc = file_.Create(FileName)) {
      throw EFCreateError(Format(dbconsts::SFCreateError, {FileName, Reason(rc)}));
    }
    return;
  }
  // Every mode other than fmCreate and fmOpenRead opens for writing.
  const bool writable = Mode != TFileMode::fmOpenRead;
  if (const int rc = file_.Open(FileName, writable, false)) {
    throw EFOpenError(Format(dbconsts::SFOpenError, {FileName, Reason(rc)}));
  }
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  size_t done = 0;
  if (const int rc = file_.ReadAt(position_, Buffer, static_cast<size_t>(Count), &done)) {
    throw EReadError(std::string(dbconsts::SReadError) + ": " + Reason(rc));
  }
  // Advances by the bytes really moved, so after a short read the next one continues at the right
  // place.
  position_ += static_cast<int64_t>(done);
  return static_cast<int32_t>(done);
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  size_t done = 0;
  if (const int rc = file_.WriteAt(position_, Buffer, static_cast<size_t>(Count), &done)) {
    throw EWriteError(std::string(dbconsts::SWriteError) + ": " + Reason(rc));
  }
  position_ += static_cast<int64_t>(done);
  return static_cast<int32_t>(done);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = position_;
  if (Origin == TSeekOrigin::soEnd) base = Size();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // The overflow test comes before the addition, because signed overflow is undefined. From base
  // 100, an offset of -101 is refused, but a position beyond the end of the file is accepted.
  if ((Offset > 0 && base > kMax - Offset) || base + Offset < 0) {
    throw EStreamError(Format(dbconsts::SStreamPosition, {std::to_string(Offset)}));
  }
  position_ = base + Offset;
  return position_;
}

int64_t TFileStream::Size() {
  int64_t size = 0;
  if (const int rc = file_.Size(&size)) {
    throw EReadError(std::string(dbconsts::SReadError) + ": " + Reason(rc));
  }
  return size;
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError(Format(dbconsts::SStreamPosition, {std::to_string(NewSize)}));
  if (const int rc = file_.Truncate(NewSize)) {
    throw EWriteError(std::string(dbconsts::SWriteError) + ": " + Reason(rc));
  }
  // Cutting the file to 40 bytes moves a position of 100 back to 40; a position within the new
  // size stays.
  if (position_ > NewSize) position_ = NewSize;
}
