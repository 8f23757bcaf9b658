/*
 * Reads and writes a blob's value through streams supplied by the dataset. Text, stream and file
 * transfers all reach OpenBlob, which raises a database error when there is no dataset or no
 * stream, so callers can use the result unchecked. Each stream lives only for the call that opened
 * it.
 */
#include "classlib/dataset/blob_field.h"

#include <memory>

#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"
#include "classlib/file_stream.h"
#include "classlib/memory_stream.h"
#include "classlib/string_list.h"

namespace {

std::unique_ptr<TStream> OpenBlob(TBlobField& field, TBlobStreamMode mode) {
  if (field.DataSet() == nullptr) DatabaseErrorFmt(dbconsts::SFieldDataSetMissing, {field.DisplayName()});
  std::unique_ptr<TStream> stream = field.DataSet()->CreateBlobStream(&field, mode);
  if (!stream) DatabaseErrorFmt(dbconsts::SNoBlobStream, {field.DisplayName()});
  return stream;
}

}  // namespace

TBlobField::TBlobField(TComponent* AOwner, TFieldType BlobType) : TField(AOwner, BlobType) {}

void TBlobField::FreeBuffers() {
  if (!modified_) return;
  // Cleared before CloseBlob, so a nested call returns at once.
  modified_ = false;
  if (DataSet() != nullptr) DataSet()->CloseBlob(this);
}

std::string TBlobField::AsString() {
  std::unique_ptr<TStream> stream = OpenBlob(*this, TBlobStreamMode::bmRead);
  const int64_t size = stream->Size();
  // Tested on the 64-bit size, before it is narrowed to the 32-bit count that Read takes.
  if (size > TMemoryStream::MaxSize) DatabaseErrorFmt(dbconsts::SStreamTooLarge, {std::to_string(size)});
  std::string value(static_cast<size_t>(size), '\0');
  stream->SetPosition(0);
  const int32_t got = size > 0 ? stream->Read(value.data(), static_cast<int32_t>(size)) : 0;
  // A short read trims the string to the bytes received; a negative count gives an empty string.
  value.resize(static_cast<size_t>(got > 0 ? got : 0));
  return value;
}

void TBlobField::SetAsString(const std::string& Value) {
  // Checked before the blob is opened for writing, so an oversized value is refused with the
  // stored one untouched.
  if (Value.size() > static_cast<size_t>(TMemoryStream::MaxSize)) {
    DatabaseErrorFmt(dbconsts::SStreamTooLarge, {std::to_string(TMemoryStream::MaxSize)});
  }
  std::unique_ptr<TStream> stream = OpenBlob(*this, TBlobStreamMode::bmWrite);
  stream->WriteBuffer(Value.data(), static_cast<int32_t>(Value.size()));
}

// Opens for writing and drops the stream at the end of the statement with nothing written, which
// leaves the value empty.
void TBlobField::Clear() { OpenBlob(*this, TBlobStreamMode::bmWrite); }

void TBlobField::LoadFromStream(TStream& Stream) {
  // Opened even when the source is empty, so loading an empty stream acts like Clear instead of
  // keeping the old value.
  std::unique_ptr<TStream> blob = OpenBlob(*this, TBlobStreamMode::bmWrite);
  if (Stream.Size() > 0) blob->CopyFrom(Stream, 0);
}

void TBlobField::SaveToStream(TStream& Stream) {
  std::unique_ptr<TStream> blob = OpenBlob(*this, TBlobStreamMode::bmRead);
  if (blob->Size() > 0) Stream.CopyFrom(*blob, 0);
}

void TBlobField::LoadFromFile(const std::string& FileName) {
  // The file comes first: if opening it throws, the blob has not yet been opened for writing.
  TFileStream file(FileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TBlobField::SaveToFile(const std::string& FileName) {
  TFileStream file(FileName, TFileMode::fmCreate);
  SaveToStream(file);
}

void TBlobField::Assign(TPersistent* Source) {
  // A null or other source fails the cast and goes to TField.
  if (auto* lines = dynamic_cast<TStringList*>(Source)) {
    SetAsString(lines->Text());
    return;
  }
  TField::Assign(Source);
}

void TBlobField::AssignTo(TPersistent* Dest) {
  if (auto* lines = dynamic_cast<TStringList*>(Dest)) {
    lines->SetText(AsString());
    return;
  }
  TField::AssignTo(Dest);
}
