// Table repair: the index definitions checked against the fields, and the
// keys of each record filed again.
#include <array>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/varnel_engine_error.h"

void TableRepair::CheckIndexDefinitions() const {
  const TIndexFile& index = *table_.indexFile_;
  const IndexFileHeader& h = index.Header();
  if (h.indexCount > kMaxSecondaryIndexes) RaiseEngineError(ec::IndexPagesCorrupt, index.FileName());
  // Every key must be buildable from the fields and have the stored length,
  // or the rebuilt trees would not be the ones the cursors search.
  for (int s = 0; s <= h.indexCount; ++s) {
    const IndexDescriptor& d = h.slots[s];
    if (d.fieldCount == 0 || d.fieldCount > kMaxIndexKeyFields)
      RaiseEngineError(ec::IndexPagesCorrupt, index.FileName(), {}, d.name);
    int length = 0;
    for (int i = 0; i < d.fieldCount; ++i) {
      const uint16_t number = d.fieldNumbers[i];
      if (number == 0 || number > fields_.size())
        RaiseEngineError(ec::InvalidIndexField, index.FileName(), std::to_string(number), d.name);
      const FieldDescriptor& f = fields_[number - 1];
      if (f.type == fcBlob) RaiseEngineError(ec::InvalidIndexFieldType, index.FileName(), f.name, d.name);
      length += f.storageSize + 1;
    }
    if (s > 0 && d.unique == 0) length += 4;  // the record-ID suffix
    if (length != d.keyLength) RaiseEngineError(ec::IndexPagesCorrupt, index.FileName(), {}, d.name);
  }
}

bool TableRepair::InsertLiveKeys(TRecord& record) {
  TIndexFile& index = *table_.indexFile_;
  const uint8_t* buffer = record.GetBuffer();
  const int last = index.GetIndexCount();
  // Every unique key is checked before any is filed, so a refused record
  // leaves no key behind.
  std::vector<std::vector<uint8_t>> keys(static_cast<size_t>(last) + 1);
  for (int s = 0; s <= last; ++s) {
    const uint8_t slot = static_cast<uint8_t>(s);
    index.SelectIndex(slot);
    keys[slot].assign(index.KeyLength(), 0);
    table_.BuildKey(slot, buffer, keys[slot].data(), buffer);
    try {
      index.CheckUniqueKey(keys[slot].data());
    } catch (const EVarnelEngineError& e) {
      if (e.ErrorCode() != ec::DuplicateKey) throw;
      return false;
    }
  }
  for (int s = 0; s <= last; ++s) {
    const uint8_t slot = static_cast<uint8_t>(s);
    index.SelectIndex(slot);
    index.InsertKey(keys[slot].data(), record.RecordNumber());
  }
  InsertDeletedKey(record);
  return true;
}

void TableRepair::InsertDeletedKey(TRecord& record) {
  TIndexFile& index = *table_.indexFile_;
  index.SelectIndex(kDeletedSlot);
  std::array<uint8_t, kDeletedKeyLength> key{};
  table_.BuildDeletedKey(record.GetBuffer(), key.data(), record.GetBuffer());
  index.InsertKey(key.data(), record.RecordNumber());
}
