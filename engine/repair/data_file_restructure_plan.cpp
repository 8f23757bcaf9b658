// Restructure: comparing definitions, the rebuild-or-in-place decision, and
// the in-place change.
#include <algorithm>
#include <map>

#include "engine/table/data_file.h"
#include "engine/repair/data_file_restructure.h"
#include "engine/index/index_file.h"
#include "platform/win1252.h"

namespace {

// Decides whether a new table definition can be applied by changing descriptors and header values,
// or whether the table must be rebuilt, and makes the in-place change. NeedsRebuild compares
// header settings, then fields, then index slots by position, and stops at the first difference.
// ApplyInPlace relies on that result: it overwrites existing entries and adds or removes none.
// NumberByPosition turns the field numbers of a definition, and the index keys that refer to them,
// into positions counted from 1.
bool SameText(const std::string& a, const std::string& b) { return AnsiCompareText(a, b) == 0; }

// Stored flags are bytes, so 1 and 255 must compare as equal.
bool Flag(uint8_t value) { return value != 0; }

// Index slot as creation stores it: the primary index unique, the leaf
// compression chosen by the index file's rule.
IndexDescriptor AsStored(const TDataFile& table, int slot, IndexDescriptor d,
                         const std::vector<FieldDescriptor>& fields) {
  // Must come before the compression choice, which reads the unique flag.
  if (slot == 0) d.unique = 1;
  // Without key fields, fieldNumbers[0] names nothing to look up.
  if (d.fieldCount == 0) {
    d.leafCompression = 0;
  } else if (d.fieldCount > 1) {
    d.leafCompression = 1;
  } else {
    const FieldDescriptor& first = table.FindFieldDescInList(d.fieldNumbers[0], fields);
    // A non-unique index on one string field gets 1; a unique one, or one on a number, gets 0.
    d.leafCompression = (Flag(d.unique) || first.type != fcString) ? 0 : 1;
  }
  return d;
}

}  // namespace

// The name is left out, so renaming a field is no difference.
bool TDataFile::FieldDefsDiffer(const FieldDescriptor& oldField, const FieldDescriptor& newField) {
  return oldField.fieldNumber != newField.fieldNumber || oldField.type != newField.type ||
         oldField.subtype != newField.subtype || oldField.storageSize != newField.storageSize ||
         oldField.storageDecimals != newField.storageDecimals || oldField.required != newField.required ||
         oldField.calculated != newField.calculated || !SameText(oldField.minimum, newField.minimum) ||
         !SameText(oldField.maximum, newField.maximum) ||
         !SameText(oldField.defaultValue, newField.defaultValue) ||
         !SameText(oldField.expression, newField.expression);
}

bool TDataFile::IndexDefsDiffer(const IndexDescriptor& oldIndex, const std::vector<FieldDescriptor>& oldFields,
                                const IndexDescriptor& newIndex,
                                const std::vector<FieldDescriptor>& newFields) const {
  if (oldIndex.keyLength != newIndex.keyLength || oldIndex.fieldCount != newIndex.fieldCount ||
      Flag(oldIndex.descending) != Flag(newIndex.descending) ||
      Flag(oldIndex.caseInsensitive) != Flag(newIndex.caseInsensitive) ||
      Flag(oldIndex.unique) != Flag(newIndex.unique) ||
      Flag(oldIndex.leafCompression) != Flag(newIndex.leafCompression))
    return true;
  // The first zero in the new key ends the comparison; entries behind it are ignored.
  for (int k = 0; k < kMaxIndexKeyFields && newIndex.fieldNumbers[k] != 0; ++k) {
    if (oldIndex.fieldNumbers[k] != newIndex.fieldNumbers[k]) return true;
    // A key field that changes direction changes the order of the keys.
    if (Flag(oldIndex.fieldDescending[k]) != Flag(newIndex.fieldDescending[k])) return true;
    // The same field number can stand for a changed definition, so each number is looked up in its
    // own list.
    if (FieldDefsDiffer(FindFieldDescInList(oldIndex.fieldNumbers[k], oldFields),
                        FindFieldDescInList(newIndex.fieldNumbers[k], newFields)))
      return true;
  }
  return false;
}

// Password, description and user words are not looked at, so changing them alone gives false. The
// table must have its index file loaded.
bool NeedsRebuild(const TDataFile& table, const RestructureDefinition& def) {
  const DataHeader& h = table.Header();
  const std::vector<FieldDescriptor>& newFields = *def.fields;
  const std::vector<IndexDescriptor>& newIndexes = *def.indexes;
  if (Flag(h.encrypted) != def.encrypted) return true;
  if (h.blobBlockSize != def.blobBlockSize) return true;  // a stored 0 differs from 512
  if (h.languageId != def.languageId || h.sortId != def.sortId) return true;
  // The old descriptors, by position.
  std::vector<FieldDescriptor> oldFields;
  for (uint16_t n = 1; n <= table.FieldCount(); ++n) oldFields.push_back(table.GetFieldDesc(false, n));
  if (oldFields.size() != newFields.size()) return true;
  // Old fields numbered 1, 2 against new ones numbered 2, 1 differ at once, so a reordering means
  // a rebuild.
  for (size_t i = 0; i < oldFields.size(); ++i) {
    if (TDataFile::FieldDefsDiffer(oldFields[i], newFields[i])) return true;
  }
  const TIndexFile& index = *table.IndexFile();
  // GetIndexCount leaves out the primary index: two secondary indexes match three definitions.
  if (index.GetIndexCount() + 1u != newIndexes.size()) return true;
  for (size_t slot = 0; slot < newIndexes.size(); ++slot) {
    // Without this step, a primary index defined without the unique flag would look changed.
    const IndexDescriptor stored =
        AsStored(table, static_cast<int>(slot), newIndexes[slot], newFields);
    if (table.IndexDefsDiffer(index.GetIndexDescriptor(static_cast<int>(slot)), oldFields, stored, newFields))
      return true;
  }
  return false;
}

// Fields numbered 3, 1 become 1, 2, and an index on field 3 then names field 1.
void NumberByPosition(std::vector<FieldDescriptor>& fields, std::vector<IndexDescriptor>& indexes) {
  std::map<uint16_t, uint16_t> position;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The old number is recorded before it is overwritten. If two fields carry the same number,
    // emplace keeps the first position.
    position.emplace(fields[i].fieldNumber, static_cast<uint16_t>(i + 1));
    fields[i].fieldNumber = static_cast<uint16_t>(i + 1);
  }
  // Runs after the map is complete, since a key may name any field.
  for (IndexDescriptor& d : indexes) {
    // Validated: the first fieldCount numbers name fields; nothing after them counts.
    for (int k = 0; k < kMaxIndexKeyFields; ++k)
      d.fieldNumbers[k] = k < d.fieldCount ? position.at(d.fieldNumbers[k]) : 0;
  }
}

// Call only when NeedsRebuild gave false, so that the counts of fields and indexes match the
// table's.
void ApplyInPlace(TDataFile& table, const RestructureDefinition& def) {
  TIndexFile& index = *table.IndexFile();
  for (size_t slot = 0; slot < def.indexes->size(); ++slot)
    index.SetIndexDescriptor(static_cast<int>(slot), (*def.indexes)[slot]);
  for (size_t i = 0; i < def.fields->size(); ++i)
    table.UpdateFieldAttributes(static_cast<uint16_t>(i + 1), (*def.fields)[i]);
  DataHeader& h = table.HeaderImage();
  const std::string description = def.description.substr(0, kDescriptionLength);
  // Both texts are cut to length as plain text, before enciphering.
  if (h.encrypted != 0) {
    h.password = CipherHeaderText(def.password.substr(0, kPasswordLength));
    h.description = CipherHeaderText(description);
  } else {
    // An unencrypted table keeps no password, even if the definition carries one.
    h.password.clear();
    h.description = description;
  }
  h.userWord1 = def.userWord1;
  h.userWord2 = def.userWord2;
  table.WriteFieldDescs();
}
