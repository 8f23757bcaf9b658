// Field values in record buffers, the logical field list and field lookup.
#include <cmath>
#include <cstring>
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/table/table_definition.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"

namespace {

// Moves field values between callers' buffers and records, where a slot is one flag byte, 0 for
// null, followed by the value's storageSize bytes. Reads and writes find the descriptor in the
// logical or the physical list, and a write to a stored field ends by recalculating the calculated
// ones in the same record. Those lie behind the stored record, at offsets given out when the
// logical list is set, which also drops cached records and moves the cursor before the first one.
// Unless KeepNonFinite is set, a NaN or an infinity is refused both on a single write and when a
// whole record is checked.
constexpr size_t kValueBufferSize = 251;

// Size of the open BLOB a negative reference names; false when it names none.
bool OpenBlobSize(TBlobFile* blobs, int32_t reference, int32_t& size) {
  // Handle 7 is held as -7. INT32_MIN is turned away because its negation does not fit an int32_t.
  if (!blobs || reference >= 0 || reference == INT32_MIN) return false;
  return blobs->GetBlobSize(-reference, size) == ec::None;
}

// As the text conversions: no index order holds a NaN or an infinity.
[[noreturn]] void RefuseNonFinite(const uint8_t* value) {
  const double v = le::GetF64(value);
  // NaN is tested first: it fails v > 0 and would otherwise be reported as -INF.
  throw EConvertError(std::string("'") + (std::isnan(v) ? "NAN" : v > 0 ? "INF" : "-INF") +
                      "' is not a valid floating point value");
}

}  // namespace

// An insert passes null for stored, so nothing is excused; a modify passes the record as it stands
// under the locks.
void TDataFile::CheckFiniteValues(const uint8_t* record, const uint8_t* stored) const {
  if (KeepNonFinite) return;
  for (const FieldDescriptor& f : physicalFields_) {
    if (!f.IsStored() || f.NullIn(record) || !IsNonFiniteValue(f, f.ValueIn(record))) continue;
    // What the table already holds there, byte for byte, may stay.
    if (stored && std::memcmp(record + f.offset, stored + f.offset, size_t{f.storageSize} + 1) == 0) continue;
    RefuseNonFinite(f.ValueIn(record));
  }
}

void TDataFile::GetFieldValue(bool logical, uint16_t fieldNumber, const uint8_t* record,
                              uint8_t* value, bool& isNull) {
  // Set before the lookup, which raises for an unknown field, so the caller is then left with
  // null.
  isNull = true;
  const FieldDescriptor& f = GetFieldDesc(logical, fieldNumber);
  isNull = f.NullIn(record);
  if (f.type == fcBlob) {
    const int32_t reference = le::GetI32(f.ValueIn(record));
    if (reference < 0) {
      // With BLOBs open, the handle must be known and its size above zero to count as a value.
      // With none open there is no size to ask for, and the handle counts as not null.
      if (blobFile_->OpenBlobCount() > 0) {
        int32_t size = 0;
        isNull = !OpenBlobSize(blobFile_.get(), reference, size) || size == 0;
      } else {
        isNull = false;
      }
    }
  }
  // A caller may pass no buffer to ask only about null. For a BLOB the bytes copied are the
  // reference, not the contents.
  if (!value) return;
  std::memcpy(value, f.ValueIn(record), f.storageSize);
}

void TDataFile::SetFieldValue(bool logical, uint16_t fieldNumber, uint8_t* record,
                              const uint8_t* value, bool force) {
  const FieldDescriptor& f = GetFieldDesc(logical, fieldNumber);
  if (f.calculated && !force) return;
  uint8_t* slot = record + f.offset;
  const size_t size = f.storageSize;
  if (!value) {
    // Setting null leaves an autoinc field as it was, since its value is the record ID.
    if (!f.IsAutoInc()) {
      slot[0] = 0;
      std::memset(slot + 1, 0, size);
    }
  } else {
    // The value may lie in the record itself.
    uint8_t scratch[kValueBufferSize] = {};
    // Reads storageSize bytes whatever the type, so the caller's buffer must be that long even for
    // a short string, and storageSize may not exceed the scratch buffer.
    std::memcpy(scratch, value, size);
    if (f.IsAutoInc()) {
      std::memcpy(record + kRecordIdOffset, scratch, 4);
    } else if (f.type == fcString) {
      // Ends the text inside the buffer, so strlen stops there. Trailing blanks then go: "ab  " is
      // stored as "ab" with flag 1, while "   " shrinks to length 0 and becomes null.
      scratch[size - 1] = 0;
      size_t length = std::strlen(reinterpret_cast<const char*>(scratch));
      while (length > 0 && scratch[length - 1] == ' ') --length;
      scratch[length] = 0;
      slot[0] = length > 0 ? 1 : 0;
      // Bytes behind the terminating zero keep what they held.
      std::memcpy(slot + 1, scratch, length + 1);
    } else if (f.type == fcBlob) {
      const int32_t reference = le::GetI32(scratch);
      int32_t blobSize = 0;
      // A positive offset counts as a value, a handle only while its BLOB is open and not empty,
      // and 0 is null. The reference is stored in each case.
      slot[0] = reference > 0 || (OpenBlobSize(blobFile_.get(), reference, blobSize) && blobSize > 0);
      std::memcpy(slot + 1, scratch, 4);
    } else if (f.type == fcBoolean) {
      // Any 16-bit value above 1 is stored as 1, so 0xFFFF becomes 1.
      le::PutU16(slot + 1, le::GetU16(scratch) > 1 ? 1 : le::GetU16(scratch));
      slot[0] = 1;
    } else if (!KeepNonFinite && IsNonFiniteValue(f, scratch)) {
      // Raised before the slot is touched, so the record keeps its old value.
      RefuseNonFinite(scratch);
    } else {
      slot[0] = 1;
      std::memcpy(slot + 1, scratch, size);
    }
  }
  // Storing a calculated result starts no further calculation.
  if (!f.calculated) CalculateFields(record);
}

// The checks work on the list passed by value, so a refused list leaves the table's own fields,
// cache and cursor alone.
void TDataFile::SetLogicalFields(std::vector<FieldDescriptor> fieldDefs) {
  ::ValidateFieldDefs(fileName_, false, fieldDefs);
  if (fieldDefs.size() > kMaxFieldCount) Raise(ec::FieldLimits);
  // The calculated fields of this list, one after another behind the record.
  int area = 0;
  bool calculated = false;
  for (FieldDescriptor& f : fieldDefs) {
    if (!f.calculated) continue;
    calculated = true;
    // With a 100-byte record and calculated sizes 4 and 8, the offsets are 100 and 105 and the
    // area is 14. The cap keeps the cast from wrapping; a list that reaches it is refused after
    // the loop.
    f.offset = static_cast<uint16_t>(std::min(int{recordSize_} + area, 65535));
    area += f.storageSize + 1;
  }
  if (int{recordSize_} + area > 65535) Raise(ec::MaxRecordSize);
  // Stored fields keep the offsets they were given: they must lie in the record.
  if (CheckFieldLayout(fieldDefs, recordSize_, area) != ec::None) Raise(ec::InvalidField);
  // An exclusive table keeps its changes in the cache, so they must be written before the cache is
  // dropped.
  if (open_ && exclusive_ && !readOnly_) FlushRecords();
  DropCache();
  logicalFields_ = std::move(fieldDefs);
  hiddenFields_.clear();
  calculatedAreaSize_ = static_cast<uint16_t>(area);
  hasCalculated_ = calculated;
  TrimCache();
  // Before the first record.
  SetCurrentRecord(nullptr);
  if (open_ && indexFile_->IsOpen()) {
    // Puts the index position before the first key too, to match the missing current record.
    indexFile_->First();
    indexFile_->MoveBy(-1);
  }
}

// Takes back the field hidden last, so repeated calls restore the original order. Offsets and
// calculatedAreaSize_ are not touched by hiding, so the field returns to its old place.
void TDataFile::AddCalculatedField() {
  if (hiddenFields_.empty()) return;
  logicalFields_.push_back(hiddenFields_.back());
  hiddenFields_.pop_back();
  hasCalculated_ = true;
}

void TDataFile::RemoveCalculatedField() {
  if (logicalFields_.empty()) return;
  hiddenFields_.push_back(logicalFields_.back());
  logicalFields_.pop_back();
  hasCalculated_ = false;
  for (const FieldDescriptor& f : logicalFields_) {
    if (f.calculated) hasCalculated_ = true;
  }
}

// Ignores case and returns the first match. The reference points into the list and ends when that
// list is replaced or changed in size.
const FieldDescriptor& TDataFile::GetFieldDescByName(bool logical, const std::string& name) const {
  const std::vector<FieldDescriptor>& list = logical ? logicalFields_ : physicalFields_;
  for (const FieldDescriptor& f : list) {
    if (AnsiCompareText(f.name, name) == 0) return f;
  }
  RaiseEngineError(ec::InvalidField, fileName_, name);
}

const FieldDescriptor& TDataFile::FindFieldDescInList(uint16_t fieldNumber,
                                                      const std::vector<FieldDescriptor>& list) const {
  for (const FieldDescriptor& f : list) {
    if (f.fieldNumber == fieldNumber) return f;
  }
  RaiseEngineError(ec::InvalidField, fileName_, std::to_string(fieldNumber));
}

// fieldNumber is a position from 1 in the physical list, while the number stored there comes from
// source. Type, offset and storage size stay, so existing records keep their layout;
// logicalFields_ holds its own copies, which do not change here.
void TDataFile::UpdateFieldAttributes(uint16_t fieldNumber, const FieldDescriptor& source) {
  if (!exclusive_) Raise(ec::NeedsExclusive);
  if (readOnly_) Raise(ec::AccessDenied);
  if (fieldNumber < 1 || fieldNumber > physicalFields_.size())
    RaiseEngineError(ec::InvalidField, fileName_, std::to_string(fieldNumber));
  FieldDescriptor& f = physicalFields_[fieldNumber - 1];
  // The subtype may not move the value between its slot and the record ID.
  FieldDescriptor changed = f;
  changed.subtype = source.subtype;
  if (changed.IsAutoInc() != f.IsAutoInc())
    RaiseEngineError(ec::InvalidFieldDefinition, fileName_, f.name);
  f.fieldNumber = source.fieldNumber;
  f.name = source.name.substr(0, 30);
  f.subtype = source.subtype;
  f.description = source.description.substr(0, 50);
  f.required = source.required;
  f.minimum = source.minimum.substr(0, 50);
  f.maximum = source.maximum.substr(0, 50);
  f.defaultValue = source.defaultValue.substr(0, 50);
}
