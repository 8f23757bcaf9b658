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

// Lays the fields of spec out (AutoInc at 5, stored slots from 9) and writes
// header and descriptors of an empty table at path; the indexes of spec are
// not written.
inline void WriteTable(const std::string& path, const TableSchema& spec) {
  std::vector<FieldDescriptor> fields = spec.fields;
  const int recordSize = LayOutFields(fields);
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  DataHeader& h = table.HeaderImage();
  h = DataHeader{};
  h.blobBlockSize = 512;
  h.fieldCount = static_cast<uint16_t>(fields.size());
  for (const FieldDescriptor& f : fields) h.blobFieldCount += f.type == fcBlob ? 1 : 0;
  h.recordSize = static_cast<uint16_t>(recordSize);
  h.encrypted = spec.encrypted ? 1 : 0;
  h.password = spec.encrypted ? CipherHeaderText(spec.password) : std::string();
  h.description = spec.encrypted ? CipherHeaderText(spec.description) : spec.description;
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
    WriteTable(path_, TableSchema().Field("Value", fcInteger));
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
