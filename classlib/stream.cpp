/*
 * Builds size, whole-buffer transfers and copying on the virtual Read, Write and Seek of the
 * derived stream.
 */
#include "classlib/stream.h"

#include <algorithm>
#include <vector>

#include "classlib/db_consts.h"
#include "classlib/format.h"

int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError(dbconsts::SWriteError); }

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  // One Read call must deliver everything; there is no retry, and the position may already have
  // moved when this raises. A Count of 0 succeeds without calling Read.
  if (Count < 0 || (Count > 0 && Read(Buffer, Count) != Count)) throw EReadError(dbconsts::SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count < 0 || (Count > 0 && Write(Buffer, Count) != Count)) {
    throw EWriteError(dbconsts::SWriteError);
  }
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  if (Count < 0) throw EReadError(dbconsts::SReadError);
  constexpr int64_t kChunk = 64 * 1024;
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min(Count, kChunk)));
  int64_t left = Count;
  while (left > 0) {
    // Copying 150,000 bytes takes chunks of 65,536, 65,536 and 18,928. If a later chunk fails, the
    // earlier ones stay written.
    const auto n = static_cast<int32_t>(std::min(left, kChunk));
    Source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return Count;
}
