// Small tables for data-file and record-cache tests: a data file written
// straight through TDataFile's format routines (no index file), and records
// appended through the cache.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

inline FieldDescriptor MakeField(uint16_t number, const std::string& name, FieldTypeCode type,
                                 uint8_t declaredSize = 0, FieldSubtypeCode subtype = fsNone) {
  FieldDescriptor f;
  f.fieldNumber = number;
  f.name = name;
  f.type = type;
  f.subtype = subtype;
  f.declaredSize = declaredSize;
  f.storageSize = static_cast<uint8_t>(StorageSizeOf(type, declaredSize));
  return f;
}

struct TableOptions {
  bool encrypted = false;
  std::string password;
  std::string description;
};

// Lays the fields out (AutoInc at 5, stored slots from 9) and writes header
// and descriptors of an empty table at path.
inline void WriteTable(const std::string& path, std::vector<FieldDescriptor> fields,
                       const TableOptions& options = {}) {
  int offset = kFirstSlotOffset;
  for (FieldDescriptor& f : fields) {
    if (f.IsAutoInc()) {
      f.offset = kAutoIncOffset;
    } else {
      f.offset = static_cast<uint16_t>(offset);
      offset += f.storageSize + 1;
    }
  }
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  DataHeader& h = table.HeaderImage();
  h = DataHeader{};
  h.blobBlockSize = 512;
  h.fieldCount = static_cast<uint16_t>(fields.size());
  for (const FieldDescriptor& f : fields) h.blobFieldCount += f.type == fcBlob ? 1 : 0;
  h.recordSize = static_cast<uint16_t>(offset);
  h.encrypted = options.encrypted ? 1 : 0;
  h.password = options.encrypted ? CipherHeaderText(options.password) : std::string();
  h.description = options.encrypted ? CipherHeaderText(options.description) : options.description;
  table.CreateFile();
  table.PhysicalFields() = fields;
  table.WriteHeader();
  table.WriteFieldDescs();
  table.Close();
}

// A table of one Integer field "Value" (record size 14) holding count records
// whose value is their record number.
class SmallTableTest : public EngineTest {
 protected:
  void MakeTable(uint32_t count) {
    WriteTable(path_, {MakeField(1, "Value", fcInteger)});
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path_);
    table.Open();
    for (uint32_t n = 1; n <= count; ++n) {
      TRecord* r = table.AllocateRecord();
      r->InitNew();
      int32_t value = static_cast<int32_t>(n);
      uint8_t bytes[4];
      std::memcpy(bytes, &value, 4);  // x86-64 is little-endian
      table.SetFieldValue(false, 1, r->GetBuffer(), bytes, false);
      r->SetModified();
    }
    table.Close();
  }

  void OpenTable(TDataFile& table, bool exclusive = true) {
    table.SetExclusive(exclusive);
    table.SetFileName(path_);
    table.Open();
  }

  static int32_t ValueOf(const TRecord* r) {
    int32_t v;
    std::memcpy(&v, r->GetBuffer() + 10, 4);
    return v;
  }

  testing_support::TempDir dir_;
  std::string path_ = dir_.Path("small.DAT");
};
