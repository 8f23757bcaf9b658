// The checks a table definition passes before anything touches the disk, and
// the completion of the definition in place: names trimmed and cut, sizes and
// decimals cleared where the type has none, storage sizes, record offsets,
// key field counts and key lengths.
//
// Every check raises its engine status naming fileName (the table's data
// file), with the field or index slot of the failure. A definition that
// passes can be created without any further definition error: the limits
// that index creation and the record layout impose (30 secondary indexes, 16
// key fields with the primary ones, no BLOB key field, 32 BLOB fields, 65535
// bytes of record with the calculated area) are checked here as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/format/field_descriptor.h"
#include "engine/format/index_descriptor.h"

inline constexpr int kMaxDeclaredSize = 250;
inline constexpr int kMaxDecimals = 9;
inline constexpr int kMaxPasswordLength = 15;
inline constexpr int kMinBlobBlockSize = 64;
inline constexpr int kMaxKeyLength = 1034;
inline constexpr int kFieldNameMax = 30;

// Record layout of a definition: record size (9 plus the stored slots) and
// the calculated area (the slots of the calculated fields).
struct RecordLayout {
  int recordSize = kFirstSlotOffset;
  int calculatedAreaSize = 0;
  int blobFieldCount = 0;
};
RecordLayout ComputeRecordLayout(const std::vector<FieldDescriptor>& fields);

// True when text is acceptable as a default, minimum or maximum of type.
bool IsValidValueText(std::string_view text, FieldTypeCode type);

// Field checks in definition order; with assignOffsets the stored fields get
// their record offsets (AutoInc 5, the rest from 9).
void ValidateFieldDefs(const std::string& fileName, bool assignOffsets,
                       std::vector<FieldDescriptor>& fields);

// Index checks over indexes[0] (primary) and the secondary definitions
// after it; completes key field counts and key lengths.
void ValidateIndexDefs(const std::string& fileName, uint16_t languageId,
                       const std::vector<FieldDescriptor>& fields,
                       std::vector<IndexDescriptor>& indexes);

// The whole definition of a new table, checks in their fixed order.
void ValidateTableDefinition(const std::string& fileName, uint16_t languageId, uint16_t sortId,
                             bool encrypted, const std::string& password, uint16_t blobBlockSize,
                             std::vector<FieldDescriptor>& fields,
                             std::vector<IndexDescriptor>& indexes);
