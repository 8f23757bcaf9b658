// TStream: a sequence of bytes with a position, the base of memory, file and
// BLOB streams. Positions and sizes are 64-bit; one transfer moves at most
// 2^31 - 1 bytes.
#pragma once

#include <cstdint>

#include "classlib/object.h"
#include "platform/exceptions.h"

// Errors of streams: a short whole-buffer transfer, a position out of range,
// a file that cannot be opened or created, a failed system read or write.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// How a BLOB stream of a dataset opens its field.
enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

class TStream : public TObject {
 public:
  // Reads up to Count bytes at the position into Buffer and moves the
  // position past them; answers how many were read (0 at or past the end,
  // and for a Count below 1).
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Writes Count bytes at the position and moves it past them; answers how
  // many were written.
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Moves the position; answers the new one. A position below 0 is refused
  // with EStreamError and leaves the position as it was.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // The size in bytes (by default found by seeking to the end and back).
  virtual int64_t Size();
  // Cuts or extends the stream; the base refuses with EStreamError.
  virtual void SetSize(int64_t NewSize);

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }

  // Whole-buffer transfers: a short transfer raises EReadError / EWriteError.
  void ReadBuffer(void* Buffer, int32_t Count);
  void WriteBuffer(const void* Buffer, int32_t Count);
  // Copies Count bytes from Source's position into this stream; Count 0
  // copies the whole of Source from its start. Answers the bytes copied.
  int64_t CopyFrom(TStream& Source, int64_t Count);
};
