/*
 * Binds one BLOB to the cursor and record buffer found at construction and passes each transfer to
 * the engine at position_. If either is missing, opened_ stays false and reads, writes, truncation
 * and size requests have no effect or give 0. Write and Truncate set modified_; the destructor
 * turns it into the field's modified mark, which lets the next stream's constructor skip OpenBlob.
 */
#include "components/blob/varnel_blob_stream.h"

#include <limits>
#include <string>

#include "classlib/database_error.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"
#include "components/messages/component_messages.h"
#include "engine/data_file.h"
#include "engine/engine_error.h"

TVarnelBlobStream::TVarnelBlobStream(TBlobField* Field, TBlobStreamMode Mode, TVarnelBlobHost& Host)
    : field_(Field), dataSet_(Field->DataSet()), host_(Host), fieldNo_(static_cast<uint16_t>(Field->FieldNo())) {
  const TDataSetState state = dataSet_->State();
  if (state == dsFilter) DatabaseErrorFmt(dbbase::SBlobAccess, {field_->DisplayName()});
  const bool reopen = field_->Modified();  // an earlier stream of this edit left the BLOB open
  // A BLOB left open by an earlier stream passed these tests when it was first written, so they
  // are not repeated for it.
  if (!reopen && Mode != TBlobStreamMode::bmRead) {
    if (field_->ReadOnly()) DatabaseErrorFmt(dbconsts::SFieldReadOnly, {field_->DisplayName()});
    if (state != dsEdit && state != dsInsert) DatabaseError(dbconsts::SNotEditing);
  }
  cursor_ = host_.BlobCursor();
  buffer_ = host_.BlobRecordBuffer();
  if (cursor_ == nullptr || buffer_ == nullptr || Field->FieldNo() <= 0) return;
  // A failed open throws before opened_ is set, and the destructor does not run for a half-built
  // object, so no close is attempted.
  if (!reopen) Check(cursor_->OpenBlob(true, fieldNo_, buffer_));
  opened_ = true;
  // position_ is still 0 here, so this empties the BLOB and sets modified_: a bmWrite stream marks
  // the field even if nothing is written.
  if (Mode == TBlobStreamMode::bmWrite) Truncate();
}

TVarnelBlobStream::~TVarnelBlobStream() {
  try {
    if (opened_) {
      if (modified_) {
        field_->SetModified(true);
      } else if (!field_->Modified()) {
        (void)cursor_->CloseBlob(true, fieldNo_, buffer_);
      }
    }
    if (modified_) dataSet_->DataEvent(deFieldChange, {field_, 0});
  } catch (...) {
    // An exception leaving a destructor would end the program, so handlers of the change event
    // that throw are reported here instead.
    host_.HandleBlobException();
  }
}

void TVarnelBlobStream::Check(uint16_t status) { CheckEngineStatus(status, cursor_->FileName()); }

int32_t TVarnelBlobStream::Read(void* Buffer, int32_t Count) {
  if (!opened_ || Count <= 0) return 0;
  int32_t read = 0;
  const EngineErrorCode status = cursor_->ReadBlob(true, fieldNo_, buffer_, position_, Buffer, Count, read);
  if (status == ec::InvalidBlobOffset) return 0;
  // The end of the BLOB is a short read: with 10 bytes, position 8 and Count 5, read is 2 and the
  // position becomes 10.
  if (status != ec::None && status != ec::EndOfBlob) Check(status);
  position_ += read;
  return read;
}

int32_t TVarnelBlobStream::Write(const void* Buffer, int32_t Count) {
  if (!opened_ || Count <= 0) return 0;
  // Subtracting avoids overflowing the sum: at position 2147483640 only 7 more bytes fit, so a
  // Count of 8 is refused.
  if (Count > std::numeric_limits<int32_t>::max() - position_) {
    throw EWriteError(Format(dbconsts::SStreamTooLarge, {std::to_string(std::numeric_limits<int32_t>::max())}));
  }
  Check(cursor_->WriteBlob(true, fieldNo_, buffer_, position_, Buffer, Count));
  position_ += Count;
  modified_ = true;
  return Count;
}

int64_t TVarnelBlobStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t base = 0;
  switch (Origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position_; break;
    case TSeekOrigin::soEnd: base = GetBlobSize(); break;
  }
  // base is never added to a large Offset before this test, as the sum could overflow 64 bits.
  // From base 10, Offset -10 gives 0 and -11 is refused; a position past the BLOB's end is
  // allowed.
  const bool fits = Offset >= 0 ? Offset <= std::numeric_limits<int32_t>::max() - base : Offset >= -base;
  if (!fits) {
    const std::string wanted =
        Offset >= 0 ? std::to_string(base) + " + " + std::to_string(Offset) : std::to_string(base + Offset);
    throw EStreamError(Format(dbconsts::SStreamPosition, {wanted}));
  }
  position_ = static_cast<int32_t>(base + Offset);
  return position_;
}

void TVarnelBlobStream::Truncate() {
  if (!opened_) return;
  Check(cursor_->TruncateBlob(true, fieldNo_, buffer_, position_));
  modified_ = true;
}

int32_t TVarnelBlobStream::GetBlobSize() {
  if (!opened_) return 0;
  int32_t size = 0;
  Check(cursor_->GetBlobSize(true, fieldNo_, buffer_, size));
  return size;
}
