// Field descriptors of a cursor, record IDs and the storage of field values.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"

void TDataFile::ResetLogicalFields() {
  // Buffers follow the logical record size: the cache goes. An exclusive
  // cursor keeps its changes only there, so they are written first.
  if (open_ && exclusive_ && !readOnly_) FlushRecords();
  DropCache();
  calculatedAreaSize_ = header_.calculatedAreaSize;
  logicalFields_ = physicalFields_;
  hasCalculated_ = false;
  for (const FieldDescriptor& f : logicalFields_) {
    if (f.calculated) hasCalculated_ = true;
  }
  TrimCache();
}

uint32_t TDataFile::NextRecordID() {
  if (Restructuring) return 0;
  return ++header_.lastRecordId;
}

namespace {

// The search by number while restructuring, and the error for a number the
// list lacks: kept out of the lookup by position.
[[gnu::noinline]] const FieldDescriptor& FindFieldDesc(const std::vector<FieldDescriptor>& list,
                                                      bool restructuring, uint16_t fieldNumber,
                                                      const std::string& fileName) {
  if (restructuring) {
    for (const FieldDescriptor& f : list) {
      if (f.fieldNumber == fieldNumber) return f;
    }
  } else if (fieldNumber >= 1 && fieldNumber <= list.size()) {
    return list[fieldNumber - 1];
  }
  RaiseEngineError(ec::InvalidField, fileName, std::to_string(fieldNumber));
}

}  // namespace

const FieldDescriptor& TDataFile::GetFieldDesc(bool logical, uint16_t fieldNumber) const {
  const std::vector<FieldDescriptor>& list = logical ? logicalFields_ : physicalFields_;
  if (!Restructuring && fieldNumber >= 1 && fieldNumber <= list.size()) return list[fieldNumber - 1];
  return FindFieldDesc(list, Restructuring, fieldNumber, fileName_);
}

void TDataFile::StoreBlobPointer(bool logical, uint16_t fieldNumber, uint8_t* record,
                                 uint32_t firstBlock) {
  uint8_t value[4];
  le::PutU32(value, firstBlock);
  SetFieldValue(logical, fieldNumber, record, value, false);
}

bool TDataFile::HasIndexField(uint16_t fieldNumber) const {
  if (!Restructuring) return fieldNumber >= 1 && fieldNumber <= physicalFields_.size();
  return std::any_of(physicalFields_.begin(), physicalFields_.end(),
                     [fieldNumber](const FieldDescriptor& f) { return f.fieldNumber == fieldNumber; });
}

uint16_t TDataFile::GetBlobBlockSize() const {
  const uint32_t size = header_.BlobBlockSize();
  return static_cast<uint16_t>(size > 65535 ? 65535 : size);
}

void TDataFile::GetRecordKeyPair(uint8_t& keyLow, uint8_t& keyHigh) const {
  keyLow = RecordKeyPair.Low;
  keyHigh = RecordKeyPair.High;
}

void TDataFile::CipherRecordImage(uint8_t* data, size_t length) const {
  if (IsEncrypted()) EncryptBuffer(data, length, RecordKeyPair);
}

void TDataFile::DoRepairLog(const std::string& message) {
  if (OnRepairLog) OnRepairLog(this, message.substr(0, 255));
}
