// Table repair: the record layout, the data-file header and the record area.
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/repair/data_file_repair_log.h"
#include "engine/engine_error.h"
#include "engine/format/field_type_traits.h"
#include "engine/table/table_definition.h"
#include "platform/tick.h"

void TableRepair::Plan() {
  PlanFields();
  PlanHeader();
  PlanIndexDefinitions();
  PlanBlobFile();
}

void TableRepair::PlanFields() {
  fields_ = table_.physicalFields_;
  const std::string& file = table_.FileName();
  if (fields_.empty()) RaiseEngineError(ec::RecordsCorrupt, file);
  // Storage by the type's rule; a descriptor no table could hold is refused.
  int stored = kFirstSlotOffset;
  int calculated = 0;
  for (FieldDescriptor& f : fields_) {
    const int size = StorageSizeOf(f.type, f.declaredSize);
    const bool badSize = HasDeclaredSize(f.type) && f.declaredSize > kMaxDeclaredSize;
    const bool badDecimals = f.type == fcBCD && f.declaredDecimals > kMaxDecimals;
    if (f.type == fcNull || size < 0 || badSize || badDecimals)
      RaiseEngineError(ec::RecordsCorrupt, file, f.name);
    f.storageSize = static_cast<uint8_t>(size);
    f.storageDecimals = f.declaredDecimals;
    if (f.calculated) {
      calculated += size + 1;
    } else if (!f.IsAutoInc()) {
      stored += size + 1;
    }
    if (f.type == fcBlob) ++blobFieldCount_;
  }
  if (stored + calculated > 65535) RaiseEngineError(ec::RecordsCorrupt, file);
  if (blobFieldCount_ > kMaxBlobFieldCount) RaiseEngineError(ec::BlobsCorrupt, file);
  // Slots in field order; calculated fields follow the record in memory.
  int offset = kFirstSlotOffset;
  int calculatedOffset = stored;
  for (size_t i = 0; i < fields_.size(); ++i) {
    FieldDescriptor& f = fields_[i];
    int wanted = kAutoIncOffset;
    if (f.calculated) {
      wanted = calculatedOffset;
      calculatedOffset += f.storageSize + 1;
    } else if (!f.IsAutoInc()) {
      wanted = offset;
      offset += f.storageSize + 1;
    }
    if (f.offset != wanted) {
      if (!f.IsAutoInc()) messages_.push_back(repair_log::FieldOffset(f.name));
      f.offset = static_cast<uint16_t>(wanted);
    }
    if (f.fieldNumber != i + 1) {
      messages_.push_back(repair_log::FieldNumber(f.name));
      f.fieldNumber = static_cast<uint16_t>(i + 1);
    }
  }
  recordSize_ = static_cast<uint16_t>(stored);
  calculatedAreaSize_ = static_cast<uint16_t>(calculated);
}

void TableRepair::PlanHeader() {
  const DataHeader& h = table_.header_;
  const std::string& file = table_.FileName();
  const int64_t dataStart = kDataHeaderSize + int64_t{kFieldDescriptorSize} * h.fieldCount;
  const int64_t area = std::max<int64_t>(table_.GetFileSize() - dataStart, 0);
  const int64_t size = recordSize_;
  if (h.recordSize != recordSize_) {
    // Records of another size are not these fields' records.
    if (area % size != 0) RaiseEngineError(ec::RecordsCorrupt, file);
    messages_.push_back(repair_log::RecordLength());
  } else if (area % size != 0) {
    // A torn append: the partial record is cut, never padded into a row.
    messages_.push_back(repair_log::RecordAlignment());
    cutAt_ = dataStart + area / size * size;
  }
  const int64_t count = area / size;
  // Records must stay below the table lock and its record locks.
  if (count > kTableLockLength || dataStart + count * size >= kTableLockOffset)
    RaiseEngineError(ec::RecordsCorrupt, file);
  recordCount_ = static_cast<uint32_t>(count);
  if (h.nextRecordNumber != recordCount_ + 1) messages_.push_back(repair_log::RecordCount());
  if (h.blobFieldCount != blobFieldCount_) messages_.push_back(repair_log::BlobCount());
  if (h.blobBlockSize != 0 && (h.blobBlockSize < kMinBlobBlockSize || h.blobBlockSize > 65535)) {
    // Without BLOB fields the size is unused and may be reset; with them the
    // blocks cannot be found.
    if (blobFieldCount_ > 0 || h.blobFieldCount > 0) RaiseEngineError(ec::BlobsCorrupt, file);
    blockSizeFixed_ = true;
    messages_.push_back(repair_log::BlockSize());
  }
}

void TableRepair::PlanBlobFile() {
  TBlobFile& blobs = *table_.blobFile_;
  if (blobFieldCount_ == 0 || blobs.IsOpen()) return;
  // The header counted no BLOB fields, so the open did not look at the file.
  blobs.SetInMemory(table_.InMemory());
  blobs.SetExclusive(table_.Exclusive());
  blobs.SetReadOnly(table_.ReadOnly());
  blobs.SetFileName(table_.FileName());
  if (blobs.FileExists()) {
    blobs.Open();
  } else {
    createBlobFile_ = true;
  }
}

void TableRepair::ApplyLayout() {
  for (const std::string& message : messages_) table_.DoRepairLog(message);
  table_.DropCache();
  table_.physicalFields_ = fields_;
  DataHeader& h = table_.header_;
  h.version = kDataFileVersion;
  h.recordSize = recordSize_;
  h.calculatedAreaSize = calculatedAreaSize_;
  h.nextRecordNumber = recordCount_ + 1;
  h.blobFieldCount = blobFieldCount_;
  h.freeHead = 0;
  if (blockSizeFixed_) h.blobBlockSize = 0;
  // Other cursors must see a change, whatever the counter said before.
  h.changeCounter = platform::GetTickCount() + h.nextRecordNumber;
  table_.recordSize_ = recordSize_;
  table_.calculatedAreaSize_ = calculatedAreaSize_;
  table_.SetReadAheadLimit();
  table_.ResetLogicalFields();
  table_.hasCalculated_ = false;  // the repair never needs calculated values
  if (cutAt_ >= 0) {
    table_.Seek(cutAt_, 0);
    table_.Truncate();
  }
  if (createBlobFile_) table_.blobFile_->CreateFile();
}
