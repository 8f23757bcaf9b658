// The pieces of TDataFile::RestructureTable: the new definition as given,
// the rebuild-or-in-place decision, and the copy of the records into the
// rebuilt table.
//
// The rebuilt table is created with its fields numbered by position and its
// index keys naming those positions (NumberByPosition), so that it needs no
// renumbering after the copy; RecordCopy maps each old field to its new
// position by the field numbers the caller gave.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/format/field_descriptor.h"
#include "engine/format/index_descriptor.h"

// The new definition; fields and indexes are the caller's, completed in place.
struct RestructureDefinition {
  uint16_t languageId = 0;
  uint16_t sortId = 0;
  uint16_t userWord1 = 0;
  uint16_t userWord2 = 0;
  bool encrypted = false;
  std::string password;
  std::string description;
  uint16_t blobBlockSize = 0;
  std::vector<FieldDescriptor>* fields = nullptr;
  std::vector<IndexDescriptor>* indexes = nullptr;
};

// True when the open table cannot reach def without rewriting its records
// (def validated). Index slots are compared as creation would store them.
bool NeedsRebuild(const TDataFile& table, const RestructureDefinition& def);

// The definition renumbered: field i gets number i, index keys the positions
// of the fields they named.
void NumberByPosition(std::vector<FieldDescriptor>& fields, std::vector<IndexDescriptor>& indexes);

// Copies every live record of source (open) into target (open, exclusive,
// restructuring, numbered by position), converting each value; reports
// losses and progress through source's events. Only duplicate keys and
// value checks of the insert are losses; every other failure propagates.
class RecordCopy {
 public:
  // newFields: the definition as the caller numbered it, in target's order.
  RecordCopy(TDataFile& source, TDataFile& target, const std::vector<FieldDescriptor>& newFields);
  RecordCopy(const RecordCopy&) = delete;
  RecordCopy& operator=(const RecordCopy&) = delete;

  // False when a data-loss handler stopped the copy.
  bool Run();
  // The highest record ID copied (0 for none).
  uint32_t HighestRecordId() const { return highestId_; }

 private:
  bool CopyRecord(uint8_t* oldRecord);
  bool CopyBlob(uint16_t oldField, uint16_t newField, uint8_t* oldRecord, uint8_t* newRecord);
  bool CopyValue(uint16_t oldField, uint16_t newField, const uint8_t* oldRecord, uint8_t* newRecord);
  // Reports a loss unless asked not to; false when the handler stops the copy.
  bool Lose(TDataLossCause cause);

  TDataFile& source_;
  TDataFile& target_;
  std::vector<uint16_t> targetOf_;  // per old field position: new position, 0 for none
  std::vector<uint8_t> oldRecord_;
  std::vector<uint8_t> newRecord_;
  std::vector<uint8_t> blob_;
  bool continue_ = true;
  bool stopAsking_ = false;
  uint32_t highestId_ = 0;
};

// Names, descriptions, required flags, limit texts, the password, the
// description and the user words of def written into the open table; no
// record touched. The header reaches the disk when the table closes.
void ApplyInPlace(TDataFile& table, const RestructureDefinition& def);
