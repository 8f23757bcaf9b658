// TMemoryStream: a stream over a growable block of memory that it owns.
// Writing past the end grows the block (a gap left by a seek reads as zeros);
// the size never exceeds 2^31 - 1 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/stream.h"

class TMemoryStream : public TStream {
 public:
  static constexpr int64_t MaxSize = INT32_MAX;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t NewSize) override;

  // Empties the stream and puts the position at 0.
  void Clear();
  const std::vector<uint8_t>& Bytes() const { return data_; }
  uint8_t* Memory() { return data_.data(); }

  // Replaces the contents by the whole of Stream (from its start) or of the
  // file; the position ends at 0.
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  // Writes the whole contents to Stream, or to the file (created anew).
  void SaveToStream(TStream& Stream);
  void SaveToFile(const std::string& FileName);

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};
