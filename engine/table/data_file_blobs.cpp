// The BLOB fields of a record: opening a memo or picture field loads its value
// into an open BLOB of the table's BLOB file and parks the negated handle in
// the field; reads, writes and size changes go through that handle.
#include <climits>

#include "engine/blob/blob_file.h"
#include "engine/scope_guards.h"
#include "engine/table/data_file.h"
#include "engine/format/le_codec.h"

namespace {

// The four bytes after the field's first byte hold one signed number with three meanings: 0 for no
// chain, a positive number for the first block of a stored chain, a negative one for an open
// handle. Handle 3 is kept as -3, so the sign alone tells a closed field from an open one.
int32_t StoredBlobValue(const FieldDescriptor& field, const uint8_t* record) {
  return le::GetI32(record + field.offset + 1);
}

// The field's open handle, or 0 with the status that refuses the operation.
struct OpenField {
  EngineErrorCode code;
  int32_t handle;
};

// Gate for the operations that need an open BLOB. It reads the handle from the record buffer
// passed in, so a caller must use the same buffer it opened the field in, or a copy taken after
// that.
OpenField FindOpenField(TDataFile& table, bool logical, uint16_t fieldNumber, const uint8_t* record) {
  const FieldDescriptor& field = table.GetFieldDesc(logical, fieldNumber);
  if (field.type != fcBlob) return {ec::InvalidBlobField, 0};
  const int32_t value = StoredBlobValue(field, record);
  // INT32_MIN has no positive handle.
  if (value >= 0 || value == INT32_MIN) return {ec::InvalidBlobHandle, 0};
  return {ec::None, -value};
}

}  // namespace

EngineErrorCode TDataFile::OpenBlob(bool logical, uint16_t fieldNumber, uint8_t* record) {
  // A value with no chain yet, or open already (or no BLOB field, which is
  // refused), reads nothing of the file.
  const FieldDescriptor& field = GetFieldDesc(logical, fieldNumber);
  if (field.type != fcBlob || StoredBlobValue(field, record) <= 0)
    return InternalOpenBlob(logical, fieldNumber, record);
  // Stays in scope until the return, so the owner lookup and the loading of the chain both run
  // inside the bracket.
  BlobReadBracket<TDataFile> read(*this);
  return InternalOpenBlob(logical, fieldNumber, record);
}

// Does the opening without a read bracket of its own; OpenBlob adds one when the field holds a
// positive value.
EngineErrorCode TDataFile::InternalOpenBlob(bool logical, uint16_t fieldNumber, uint8_t* record) {
  const FieldDescriptor& field = GetFieldDesc(logical, fieldNumber);
  if (field.type != fcBlob || !HasBlobFields() || !blobFile_->IsOpen()) return ec::InvalidBlobField;
  const int32_t value = StoredBlobValue(field, record);
  if (value < 0) return ec::None;  // open already: the first handle stays
  const uint32_t first = static_cast<uint32_t>(value);
  // The chain belongs to the current record when the buffer is its copy;
  // otherwise the chain's own first block names its owner.
  uint32_t owner = 0;
  TRecord* current = CurrentRecord();
  if (first != 0) {
    // Values are compared, not buffer addresses, so a separate copy of the current record matches
    // too. With 12 in both, the owner is the current record number. If the current record's own
    // field is already open it holds a negative number, the match fails and block 12 is asked
    // instead.
    if (current && StoredBlobValue(field, current->GetBuffer()) == value) {
      owner = current->RecordNumber();
    } else if (blobFile_->IsValidLink(first)) {
      owner = blobFile_->GetBlock(first)->OwnerRecord();
    }
  } else if (current) {
    owner = current->RecordNumber();
  }
  int32_t handle = 0;
  const EngineErrorCode code = blobFile_->OpenBlob(first, fieldNumber, owner, handle);
  if (code != ec::None) return code;
  uint8_t negated[4];
  le::PutI32(negated, -handle);
  // The field changes only after a successful open; on failure it still holds its chain value.
  SetFieldValue(logical, fieldNumber, record, negated, false);
  return ec::None;
}

EngineErrorCode TDataFile::CloseBlob(bool logical, uint16_t fieldNumber, uint8_t* record) {
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  // CloseBlob hands back the first block, which replaces the handle. If -3 becomes 12, later reads
  // through this buffer are refused until the field is opened again.
  uint32_t first = 0;
  const EngineErrorCode code = blobFile_->CloseBlob(open.handle, first);
  if (code != ec::None) return code;
  uint8_t offset[4];
  le::PutU32(offset, first);
  SetFieldValue(logical, fieldNumber, record, offset, false);
  return ec::None;
}

EngineErrorCode TDataFile::ReadBlob(bool logical, uint16_t fieldNumber, const uint8_t* record,
                                    int32_t offset, void* buffer, int32_t count, int32_t& countRead) {
  // Cleared before the checks, so a refused read reports zero bytes.
  countRead = 0;
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  return blobFile_->ReadBlob(open.handle, offset, buffer, count, countRead);
}

EngineErrorCode TDataFile::WriteBlob(bool logical, uint16_t fieldNumber, uint8_t* record,
                                     int32_t offset, const void* buffer, int32_t count) {
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  const EngineErrorCode code = blobFile_->WriteBlob(open.handle, offset, buffer, count);
  if (code != ec::None) return code;
  // The presence byte follows the new size.
  uint8_t negated[4];
  // The number stored is the one already there, -3 for handle 3; the call is made for its effect
  // on the presence byte.
  le::PutI32(negated, -open.handle);
  SetFieldValue(logical, fieldNumber, record, negated, false);
  return ec::None;
}

EngineErrorCode TDataFile::TruncateBlob(bool logical, uint16_t fieldNumber, uint8_t* record,
                                        int32_t newSize) {
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  const EngineErrorCode code = blobFile_->TruncateBlob(open.handle, newSize);
  if (code != ec::None) return code;
  uint8_t negated[4];
  le::PutI32(negated, -open.handle);
  // Stores the unchanged handle again, for the same reason as in WriteBlob.
  SetFieldValue(logical, fieldNumber, record, negated, false);
  return ec::None;
}

EngineErrorCode TDataFile::GetBlobSize(bool logical, uint16_t fieldNumber, const uint8_t* record,
                                       int32_t& size) {
  size = 0;
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  return blobFile_->GetBlobSize(open.handle, size);
}

EngineErrorCode TDataFile::GetBlobBytes(bool logical, uint16_t fieldNumber, const uint8_t* record,
                                        const uint8_t*& bytes, int32_t& size) {
  bytes = nullptr;
  size = 0;
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  if (open.code != ec::None) return open.code;
  const TBlobBuffer* blob = blobFile_->GetBlobBuffer(open.handle);
  if (!blob) return ec::InvalidBlobHandle;
  // No copy is made here: the caller borrows the pointer and should fetch it again after a write,
  // truncation or close.
  bytes = blob->GetData();
  size = blob->Size();
  return ec::None;
}

// A negative field value is not enough, as a record copy can outlive its handle; the BLOB file
// must still know it.
bool TDataFile::IsBlobOpen(bool logical, uint16_t fieldNumber, const uint8_t* record) {
  const OpenField open = FindOpenField(*this, logical, fieldNumber, record);
  return open.code == ec::None && blobFile_->IsValidBlobHandle(open.handle);
}

// Cuts each BLOB of the current record to size 0. TruncateBlob works only through a handle, so
// each field is opened first; one already open passes with its existing handle. The fields are
// left open.
void TDataFile::ReleaseRecordBlobs() {
  TRecord* current = CurrentRecord();
  if (!current || !HasBlobFields()) return;
  for (uint16_t n = 1; n <= FieldCount(); ++n) {
    if (GetFieldDesc(false, n).type != fcBlob) continue;
    EngineErrorCode code = OpenBlob(false, n, current->GetBuffer());
    if (code == ec::None) code = TruncateBlob(false, n, current->GetBuffer(), 0);
    if (code != ec::None) Raise(code);
  }
}

void TDataFile::FreeBlobBuffers() {
  // The pointer is tested as well, so the call does nothing when no BLOB file object exists.
  if (HasBlobFields() && blobFile_) blobFile_->FreeBlobBuffers();
}
