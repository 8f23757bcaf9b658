// TFileStream: a stream over one file of the platform's file layer (Windows
// sharing: a file open for writing here keeps exclusive opens out). The file
// is closed when the stream goes.
#pragma once

#include <string>

#include "classlib/stream.h"
#include "platform/file.h"

enum class TFileMode {
  fmCreate,        // create anew (an existing file is emptied), read-write
  fmOpenRead,      // an existing file, read only
  fmOpenWrite,     // an existing file, written from its start
  fmOpenReadWrite  // an existing file, read and written
};

class TFileStream : public TStream {
 public:
  // Raises EFCreateError / EFOpenError, naming the file and the system's
  // reason, when the file cannot be created or opened.
  TFileStream(const std::string& FileName, TFileMode Mode);

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  platform::File file_;
  int64_t position_ = 0;
};
