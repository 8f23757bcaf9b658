// TDataFile as the owner of its cursor filters: field lookup by name and
// records read ahead for record-by-record filtering.
#include "engine/table/data_file.h"

const FieldDescriptor& TDataFile::GetFilterFieldDesc(const std::string& name) const {
  return GetFieldDescByName(false, name);
}

void TDataFile::ReadRecordForFilter(uint32_t recordNumber, uint32_t readAhead,
                                    std::vector<uint8_t>& record) {
  const uint32_t ahead =
      readAhead < 1 ? 1 : (readAhead > ReadAheadLimit() ? ReadAheadLimit() : readAhead);
  TRecord* source = GetRecord(recordNumber, ahead < 1 ? 1 : ahead, rdForward);
  record.assign(source->GetBuffer(), source->GetBuffer() + source->BufferSize());
}
