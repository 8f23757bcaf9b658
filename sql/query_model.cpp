/*
 * Keeps the names, field lookups and record buffer of a statement's sources and result columns.
 * Names are set while a source's cursor is closed; field lookups and the buffer size come from its
 * open table, so they follow OpenSource. On destruction the links go before the cursor.
 */
#include "sql/query_model.h"

#include "engine/table/data_file.h"
#include "engine/text_utils.h"
#include "platform/win1252.h"
#include "sql/data_query.h"

void TResultDataField::SetSourceName(const std::string& name) {
  if (name == Name) return;
  Name = name;
  // "*" must stay without an alias, because ResolveResultColumns raises an error for a "*" that
  // has one.
  if (Alias.empty() && name != "*") Alias = name;
}

TSourceDataFile::TSourceDataFile(TDataQuery* owner)
    : Owner(owner), DataFile(std::make_unique<TDataFile>(owner)) {}

TSourceDataFile::~TSourceDataFile() {
  Links.clear();
  RecordBuffer.clear();
  if (DataFile) {
    DataFile->OwnedByQuery = false;
    DataFile.reset();  // closes the table
  }
}

void TSourceDataFile::SetTableName(const std::string& name) {
  if (DataFile->IsOpen() || name == FileName) return;
  FileName = HasPath(name) ? name : AddBackslash(Owner ? Owner->Directory : std::string()) + name;
  if (CorrelationName.empty()) CorrelationName = ExtractTableName(FileName);
}

void TSourceDataFile::SetCorrelationName(const std::string& name) {
  if (DataFile->IsOpen() || name == CorrelationName) return;
  CorrelationName = name;
}

uint16_t TSourceDataFile::FieldNumberByName(const std::string& name) const {
  const uint16_t count = DataFile->FieldCount();
  // Field numbers start at 1, which leaves 0 free to mean that no field matched.
  for (uint16_t n = 1; n <= count; ++n)
    if (AnsiSameText(DataFile->GetFieldDesc(false, n).name, name)) return n;
  return 0;
}

void TSourceDataFile::GetFirstField(uint16_t& number, std::string& name) const {
  const FieldDescriptor& d = DataFile->GetFieldDesc(false, 1);
  number = d.fieldNumber;
  name = d.name;
}

void TSourceDataFile::AllocRecordBuffer() {
  RecordBuffer.clear();
  RecordSize = static_cast<uint16_t>(DataFile->LogicalRecordSize());
  RecordBuffer.assign(RecordSize, 0);
}
