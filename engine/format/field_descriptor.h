// FieldDescriptor: one field of a table, as stored in the 768-byte descriptor
// block of the data file and as handed to the engine by its callers. The
// image is decoded and encoded field by field; the in-memory expression slot
// of the image (offset 504) is always written as 0, the compiled expression of
// a calculated field is kept by the cursor beside its descriptors.
//
// Also the storage rule: how many record bytes a field of a type takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine_error_code.h"
#include "engine/format/field_types.h"

inline constexpr int kFieldDescriptorSize = 768;
inline constexpr uint16_t kAutoIncOffset = 5;
inline constexpr uint16_t kFirstSlotOffset = 9;

struct FieldDescriptor {
  uint16_t fieldNumber = 0;  // 1-based, unique in the table
  std::string name;          // at most 30 characters
  std::string description;   // at most 50
  FieldTypeCode type = fcNull;
  FieldSubtypeCode subtype = fsNone;
  uint8_t declaredSize = 0;      // types 1, 9 and 15 only
  uint8_t declaredDecimals = 0;  // type 8 only
  uint8_t storageSize = 0;
  uint8_t storageDecimals = 0;
  uint16_t offset = 0;  // of the field's presence byte in the record
  bool required = false;
  std::string minimum;       // value texts, at most 50 each; empty: none
  std::string maximum;
  std::string defaultValue;  // "NOW", "DATE", "TIME" stand for the moment
  bool calculated = false;
  std::string expression;    // of a calculated field, at most 255

  bool IsAutoInc() const { return type == fcInteger && subtype == fsAutoInc; }
  // Has a slot of its own in the stored record.
  bool IsStored() const { return !calculated && !IsAutoInc(); }
  // In a record: the field's storageSize value bytes (the AutoInc field has
  // no presence byte), and whether the presence byte says null (never for
  // the AutoInc field; an open BLOB's handle is the caller's to look at).
  const uint8_t* ValueIn(const uint8_t* record) const { return record + offset + (IsAutoInc() ? 0 : 1); }
  bool NullIn(const uint8_t* record) const { return !IsAutoInc() && record[offset] == 0; }
};

FieldDescriptor DecodeFieldDescriptor(const uint8_t* image);               // 768 bytes
void EncodeFieldDescriptor(const FieldDescriptor& field, uint8_t* image);  // 768 bytes

// Storage bytes of a field of this type and declared size (-1: unknown type).
int StorageSizeOf(FieldTypeCode type, int declaredSize);

// Whether value (the field's storage bytes) is a NaN or an infinity of a
// float, money or timestamp field: a value no index order can place, which
// no write stores.
bool IsNonFiniteValue(const FieldDescriptor& field, const uint8_t* value);

// Checks that the descriptors of a table lie inside its records: a known type,
// a storage size by the rule, each stored slot inside the record, the AutoInc
// field at the record ID, each calculated slot inside the calculated area.
// 0 when sound, else 8962.
[[nodiscard]] EngineErrorCode CheckFieldLayout(const std::vector<FieldDescriptor>& fields, int recordSize,
                                 int calculatedAreaSize);
