// Table repair: the index definitions checked against the fields, and the
// keys of each record filed again.
#include <array>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/repair/data_file_repair_log.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/varnel_engine_error.h"
#include "platform/file_system.h"

// The length of the key of d's first count fields; raises for a field no key
// can hold.
int TableRepair::KeyLengthOf(const IndexDescriptor& d, int slot, int count) const {
  const std::string& file = table_.indexFile_->FileName();
  int length = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t number = d.fieldNumbers[i];
    if (number == 0 || number > fields_.size())
      RaiseEngineError(ec::InvalidIndexField, file, std::to_string(number), d.name);
    const FieldDescriptor& f = fields_[number - 1];
    if (f.type == fcBlob) RaiseEngineError(ec::InvalidIndexFieldType, file, f.name, d.name);
    length += f.storageSize + 1;
  }
  if (slot > 0 && d.unique == 0) length += 4;  // the record-ID suffix
  return length;
}

void TableRepair::PlanIndexDefinitions() {
  TIndexFile& index = *table_.indexFile_;
  const IndexFileHeader& h = index.Header();
  if (h.indexCount > kMaxSecondaryIndexes) RaiseEngineError(ec::IndexPagesCorrupt, index.FileName());
  // Checked before the definitions are mended: the trees were built with
  // the key lengths as they stand.
  const bool rebuilt = !index.FileSound();
  // Every key must be buildable from the fields and have the stored length,
  // or the rebuilt trees would not be the ones the cursors search. A count
  // or length that disagrees with key field numbers that are intact (the
  // leading ones set, the rest zero) follows from those numbers.
  for (int s = 0; s <= h.indexCount; ++s) {
    const IndexDescriptor& d = h.slots[s];
    // A secondary index on a field the table lacks is given up, not its rows.
    if (s > 0 && NamesMissingField(d)) {
      drops_.push_back(s);
      messages_.push_back(repair_log::IndexDropped(d.name));
      continue;
    }
    int named = 0;
    while (named < kMaxIndexKeyFields && d.fieldNumbers[named] != 0) ++named;
    bool intact = named > 0;
    for (int i = named; i < kMaxIndexKeyFields; ++i) intact = intact && d.fieldNumbers[i] == 0;
    const bool countFits = d.fieldCount > 0 && d.fieldCount <= kMaxIndexKeyFields && d.fieldCount <= named;
    if (countFits && KeyLengthOf(d, s, d.fieldCount) == d.keyLength) continue;
    if (!intact) {
      if (countFits || d.fieldCount == 0 || d.fieldCount > kMaxIndexKeyFields)
        RaiseEngineError(ec::IndexPagesCorrupt, index.FileName(), {}, d.name);
      (void)KeyLengthOf(d, s, d.fieldCount);  // names the missing field
    }
    const int length = KeyLengthOf(d, s, named);
    if (length > kMaxStoredKeyLength) RaiseEngineError(ec::IndexPagesCorrupt, index.FileName(), {}, d.name);
    keyMends_.push_back({s, static_cast<uint8_t>(named), static_cast<uint16_t>(length)});
    messages_.push_back(repair_log::IndexDefinition(d.name));
  }
  if (rebuilt) messages_.push_back(repair_log::IndexFileRebuilt(platform::ExtractFileName(index.FileName())));
}

bool TableRepair::NamesMissingField(const IndexDescriptor& d) const {
  for (const uint16_t number : d.fieldNumbers) {
    if (number > fields_.size()) return true;
  }
  return false;
}

void TableRepair::ApplyIndexDefinitions() {
  TIndexFile& index = *table_.indexFile_;
  for (const KeyMend& m : keyMends_) index.MendKeyDefinition(m.slot, m.fieldCount, m.keyLength);
  // Last first: a drop moves only the slots behind it.
  for (auto s = drops_.rbegin(); s != drops_.rend(); ++s) index.DropIndexDefinition(*s);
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
