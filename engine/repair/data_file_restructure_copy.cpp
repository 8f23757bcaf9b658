// Restructure: the copy of every live record into the rebuilt table.
#include <algorithm>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/repair/data_file_restructure.h"
#include "engine/expr/value_conversion.h"
#include "engine/scope_guards.h"
#include "engine/varnel_engine_error.h"

namespace {

// The BLOBs opened for one record are freed however the step ends.
class BlobBuffersScope {
 public:
  BlobBuffersScope(TDataFile& a, TDataFile& b) : a_(a), b_(b) {}
  ~BlobBuffersScope() {
    a_.FreeBlobBuffers();
    b_.FreeBlobBuffers();
  }
  BlobBuffersScope(const BlobBuffersScope&) = delete;
  BlobBuffersScope& operator=(const BlobBuffersScope&) = delete;

 private:
  TDataFile& a_;
  TDataFile& b_;
};

// Physical records the header names that the file really holds: a header
// claiming more never sends the copy past the end.
uint32_t RecordsInFile(TDataFile& table) {
  const int64_t area = table.GetFileSize() - table.DataStart();
  const int64_t whole = table.RecordSize() > 0 && area > 0 ? area / table.RecordSize() : 0;
  return static_cast<uint32_t>(std::min<int64_t>(table.Header().RecordCount(), whole));
}

}  // namespace

RecordCopy::RecordCopy(TDataFile& source, TDataFile& target, const std::vector<FieldDescriptor>& newFields)
    : source_(source), target_(target) {
  const uint16_t count = source.FieldCount();
  targetOf_.assign(size_t{count} + 1, 0);
  for (uint16_t i = 1; i <= count; ++i) {
    const uint16_t number = source.GetFieldDesc(false, i).fieldNumber;
    for (size_t j = 0; j < newFields.size(); ++j) {
      if (newFields[j].fieldNumber == number) {
        targetOf_[i] = static_cast<uint16_t>(j + 1);
        break;
      }
    }
  }
  oldRecord_.resize(static_cast<size_t>(source.LogicalRecordSize()));
  newRecord_.resize(static_cast<size_t>(target.LogicalRecordSize()));
}

bool RecordCopy::Run() {
  const uint32_t total = RecordsInFile(source_);
  const uint32_t readAhead = std::max<uint32_t>(1, source_.ReadAheadLimit());
  // The old chains are read in file order, in big pieces.
  TBlobReadAhead blobsAhead(source_.HasBlobFields() ? source_.BlobFile() : nullptr);
  for (uint32_t r = 1; r <= total; ++r) {
    TRecord* record = source_.GetRecord(r, std::min(readAhead, total - r + 1), rdForward);
    Pinned<TRecord> pin(record);
    source_.SetCurrentRecord(record);
    // BLOBs are opened on a copy: the cached record stays as read.
    std::copy(record->GetBuffer(), record->GetBuffer() + oldRecord_.size(), oldRecord_.begin());
    if (!RecordIsDeleted(oldRecord_.data()) && !CopyRecord(oldRecord_.data())) return false;
    // Whole percent, exact (29 of 100 is 29, not 28.999...).
    const uint64_t percent = uint64_t{r} * 100 / total;
    source_.DoRestructureProgress(static_cast<int32_t>(r), static_cast<uint16_t>(percent));
  }
  return true;
}

bool RecordCopy::CopyRecord(uint8_t* oldRecord) {
  BlobBuffersScope blobs(source_, target_);
  uint8_t* newRecord = newRecord_.data();
  target_.InitRecord(newRecord);
  for (uint16_t i = 1; i < targetOf_.size(); ++i) {
    const FieldDescriptor& field = source_.GetFieldDesc(false, i);
    if (field.calculated) continue;  // derived, never stored
    const uint16_t j = targetOf_[i];
    if (j == 0) {
      // Reported once per record; the field is then passed over.
      if (!Lose(dlcFieldDropped)) return false;
      continue;
    }
    const bool go = field.type == fcBlob ? CopyBlob(i, j, oldRecord, newRecord)
                                         : CopyValue(i, j, oldRecord, newRecord);
    if (!go) return false;
  }
  const uint32_t id = TDataFile::GetRecordIDOf(oldRecord);
  TDataFile::SetRecordIDOf(id, newRecord);
  try {
    target_.InsertRecord(newRecord);
  } catch (const EVarnelEngineError& e) {
    // Only what is wrong with this record leaves it out; anything else ends
    // the rebuild with the table untouched.
    switch (e.ErrorCode()) {
      case ec::DuplicateKey:
        return Lose(dlcDuplicateKey);
      case ec::MinimumValue:
      case ec::MaximumValue:
      case ec::RequiredValue:
        return Lose(dlcValueCheck);
      default:
        throw;
    }
  }
  highestId_ = std::max(highestId_, id);
  return true;
}

bool RecordCopy::CopyValue(uint16_t oldField, uint16_t newField, const uint8_t* oldRecord,
                           uint8_t* newRecord) {
  uint8_t value[kMaxFieldValueSize] = {};
  bool isNull = true;
  source_.GetFieldValue(false, oldField, oldRecord, value, isNull);
  if (isNull) return true;  // the new field keeps its initial value
  uint8_t converted[kMaxFieldValueSize] = {};
  const ValueConversion result = ConvertStoredValue(source_.GetFieldDesc(false, oldField), value,
                                                    target_.GetFieldDesc(false, newField), converted);
  // Nothing invented: a value that does not convert leaves the field as initialised.
  if (result != ValueConversion::Converted) return Lose(dlcNotConvertible);
  target_.SetFieldValue(false, newField, newRecord, converted, false);
  return true;
}

bool RecordCopy::CopyBlob(uint16_t oldField, uint16_t newField, uint8_t* oldRecord, uint8_t* newRecord) {
  EngineErrorCode code = source_.OpenBlob(false, oldField, oldRecord);
  if (code != ec::None) source_.Raise(code);
  int32_t size = 0;
  code = source_.GetBlobSize(false, oldField, oldRecord, size);
  if (code != ec::None) source_.Raise(code);
  if (size <= 0) return true;  // an empty BLOB loses nothing
  if (target_.GetFieldDesc(false, newField).type != fcBlob) return Lose(dlcNotConvertible);
  blob_.resize(static_cast<size_t>(size));
  int32_t got = 0;
  code = source_.ReadBlob(false, oldField, oldRecord, 0, blob_.data(), size, got);
  if (code == ec::None && got != size) code = ec::EndOfBlob;
  if (code != ec::None) source_.Raise(code);
  code = target_.OpenBlob(false, newField, newRecord);
  if (code == ec::None) code = target_.WriteBlob(false, newField, newRecord, 0, blob_.data(), size);
  if (code != ec::None) source_.Raise(code);
  return true;
}

bool RecordCopy::Lose(TDataLossCause cause) {
  if (!stopAsking_) source_.DoDataLost(cause, continue_, stopAsking_);
  return continue_;
}
