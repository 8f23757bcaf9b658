// Table repair: the BLOB fields of a record.
#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/repair/data_file_repair_log.h"
#include "engine/format/le_codec.h"

uint32_t TableRepair::BlobReference(const TRecord& record, const FieldDescriptor& field) const {
  return le::GetU32(record.GetBuffer() + field.offset + 1);
}

void TableRepair::VerifyBlobs(TRecord& record) {
  TBlobFile& blobs = *table_.blobFile_;
  const uint32_t r = record.RecordNumber();
  for (const FieldDescriptor& f : fields_) {
    if (f.type != fcBlob) continue;
    uint32_t first = BlobReference(record, f);
    // A negative reference is a handle of an open BLOB that never got saved.
    if (static_cast<int32_t>(first) < 0 || first >= blobs.GetEndOffset()) {
      table_.DoRepairLog(repair_log::BlobOffset(r));
      first = 0;
    } else if (first != 0) {
      blobs.VerifyBlob(first, r);
    }
    // The presence byte follows the reference.
    const bool present = record.GetBuffer()[f.offset] != 0;
    if (first != BlobReference(record, f) || present != (first != 0)) {
      uint8_t value[4];
      le::PutU32(value, first);
      table_.SetFieldValue(false, f.fieldNumber, record.GetBuffer(), value, false);
    }
  }
}

void TableRepair::ClearBlobs(TRecord& record) {
  // The blocks are not released here: whatever no verified chain uses goes
  // to the free list at the end, so no other record's block is ever freed.
  static const uint8_t zero[4] = {};
  for (const FieldDescriptor& f : fields_) {
    if (f.type == fcBlob && (BlobReference(record, f) != 0 || record.GetBuffer()[f.offset] != 0))
      table_.SetFieldValue(false, f.fieldNumber, record.GetBuffer(), zero, false);
  }
}
