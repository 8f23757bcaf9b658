// A table's definition for tests, built field by field, and the table made
// from it with the engine's own CreateTable. Header-only; shared by every
// test folder that reaches the engine.
//
//   testing_support::TableSchema()
//       .Field("Id", fcInteger).Field("Name", fcString, 20)   // fields 1, 2
//       .Field("Memo", fcBlob, 0, fsMemo)
//       .Primary({1})
//       .Index("ByName", {2}, kCaseInsensitive)              // duplicates allowed
//       .Create(dir.Path("t.DAT"));                           // t.DAT, t.IDX, t.BLB
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table/data_file.h"

// One field as a definition gives it: the table completes storage size and
// offset.
inline FieldDescriptor Def(uint16_t number, const std::string& name, FieldTypeCode type, uint8_t size = 0,
                           FieldSubtypeCode subtype = fsNone) {
  FieldDescriptor f;
  f.fieldNumber = number;
  f.name = name;
  f.type = type;
  f.subtype = subtype;
  f.declaredSize = size;
  return f;
}

// The field with its storage size and decimals, as a table's definition
// completes them.
inline FieldDescriptor Stored(FieldDescriptor f) {
  f.storageSize = static_cast<uint8_t>(StorageSizeOf(f.type, f.declaredSize));
  f.storageDecimals = f.declaredDecimals;
  return f;
}

// Lays fields out as stored: storage sizes, the AutoInc field on the record
// ID, every other field's slot from offset 9 in order. Answers the record size.
inline int LayOutFields(std::vector<FieldDescriptor>& fields) {
  int offset = kFirstSlotOffset;
  for (FieldDescriptor& f : fields) {
    f = Stored(f);
    if (f.IsAutoInc()) {
      f.offset = kAutoIncOffset;
    } else {
      f.offset = static_cast<uint16_t>(offset);
      offset += f.storageSize + 1;
    }
  }
  return offset;
}

// An index's options, combined with |; without kUnique an index takes
// duplicate keys.
enum IndexOption : unsigned { kDuplicates = 0, kUnique = 1, kCaseInsensitive = 2, kDescending = 4 };

inline IndexDescriptor IndexDef(const std::string& name, const std::vector<uint16_t>& fields,
                                unsigned options = kUnique) {
  IndexDescriptor d;
  d.name = name;
  d.unique = (options & kUnique) != 0;
  d.caseInsensitive = (options & kCaseInsensitive) != 0;
  d.descending = (options & kDescending) != 0;
  for (size_t i = 0; i < fields.size() && i < kMaxIndexKeyFields; ++i) d.fieldNumbers[i] = fields[i];
  return d;
}

namespace testing_support {

enum class TableStore { OnDisk, InMemory };

struct TableSchema {
  std::vector<FieldDescriptor> fields;
  std::vector<IndexDescriptor> indexes;  // [0] the primary index
  bool encrypted = false;
  std::string password{};
  std::string description{};

  // Adds the next field (numbered from 1 in the order added).
  TableSchema& Field(const std::string& name, FieldTypeCode type, uint8_t size = 0, FieldSubtypeCode subtype = fsNone) {
    fields.push_back(Def(static_cast<uint16_t>(fields.size() + 1), name, type, size, subtype));
    return *this;
  }
  // Declared decimals of the last field added.
  // Requires: a field was added.
  TableSchema& Decimals(uint8_t decimals) {
    fields.back().declaredDecimals = decimals;
    return *this;
  }
  // The last field added becomes calculated by expression.
  // Requires: a field was added.
  TableSchema& Calculated(const std::string& expression) {
    fields.back().calculated = true;
    fields.back().expression = expression;
    return *this;
  }
  // Requires: no index was added yet (the primary index comes first).
  TableSchema& Primary(const std::vector<uint16_t>& keyFields) { return Index("", keyFields); }
  TableSchema& Index(const std::string& name, const std::vector<uint16_t>& keyFields, unsigned options = kUnique) {
    indexes.push_back(IndexDef(name, keyFields, options));
    return *this;
  }
  TableSchema& Encrypt(const std::string& tablePassword) {
    encrypted = true;
    password = tablePassword;
    return *this;
  }
  TableSchema& Describe(const std::string& text) {
    description = text;
    return *this;
  }

  // Creates the table at path (its ".DAT", ".IDX" and, with BLOB fields,
  // ".BLB"); engine errors pass to the caller.
  // Requires: the engine runs.
  void Create(const std::string& path, TableStore store = TableStore::OnDisk) const {
    TableSchema definition = *this;  // CreateTable completes the descriptors it gets
    TDataFile maker;
    maker.SetInMemory(store == TableStore::InMemory);
    maker.SetExclusive(true);
    maker.SetFileName(path);
    maker.CreateTable(0, 0, 1, 0, encrypted, password, description, 512, definition.fields, definition.indexes);
  }
};

}  // namespace testing_support
