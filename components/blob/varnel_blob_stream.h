// TVarnelBlobStream: a stream over one BLOB field (memo, picture) of a
// dataset's record buffer of the moment. It opens the field's BLOB in the
// engine cursor (an in-memory buffer whose handle the engine keeps in the
// record) and reads, writes, truncates and measures it at the stream
// position. A stream that wrote marks the field modified when it goes: the
// BLOB stays open in the record until the post saves it or the cancel drops
// it, and later streams of the same edit use it as it is.
//
// Errors: creation in filter state "Cannot access field %s."; a stream that
// may write, on a read-only field "Field '%s' cannot be modified", outside
// edit or insert state "Dataset not in edit or insert mode"; nothing is
// opened then. A position below 0 or past 2^31 - 1 is refused (EStreamError,
// the position kept). Every engine status but the end of the BLOB is raised
// naming the table, so Write never reports bytes the engine refused.
//
// Ownership: Field, its dataset and Host are not owned and must outlive the
// stream; so must the record buffer of the dataset's state at creation.
#pragma once

#include <cstdint>

#include "classlib/stream.h"
#include "components/blob/blob_stream_host.h"

class TBlobField;
class TDataSet;

class TVarnelBlobStream : public TStream {
 public:
  // Requires: Field belongs to the dataset that Host is.
  TVarnelBlobStream(TBlobField* Field, TBlobStreamMode Mode, TVarnelBlobHost& Host);
  ~TVarnelBlobStream() override;
  TVarnelBlobStream(const TVarnelBlobStream&) = delete;
  TVarnelBlobStream& operator=(const TVarnelBlobStream&) = delete;

  // Bytes read: what remained when fewer than Count; 0 when unopened or at
  // or past the end.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Count, the BLOB growing as needed; 0 when unopened.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return GetBlobSize(); }
  // Cuts the BLOB at the position.
  void Truncate();
  // 0 when unopened.
  int32_t GetBlobSize();

  bool Opened() const { return opened_; }

 private:
  void Check(uint16_t status);

  TBlobField* field_;       // not owned
  TDataSet* dataSet_;       // the field's dataset, not owned
  TVarnelBlobHost& host_;
  TDataFile* cursor_ = nullptr;     // the dataset's cursor, not owned
  TRecordBuffer buffer_ = nullptr;  // the dataset's buffer, not owned
  uint16_t fieldNo_ = 0;
  bool opened_ = false;
  bool modified_ = false;
  int32_t position_ = 0;
};
