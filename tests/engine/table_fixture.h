// Tables created through TDataFile::CreateTable for the table tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/index_file.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

struct TableSpec {
  std::vector<FieldDescriptor> fields;
  std::vector<IndexDescriptor> indexes;
  bool encrypted = false;
  std::string password{};
  std::string description{};
};

class TableTest : public EngineTest {
 protected:
  void Create(TableSpec spec, const std::string& name = "t.DAT") {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(dir_.Path(name));
    table.CreateTable(0, 0, 1, 0, spec.encrypted, spec.password, spec.description, 512, spec.fields,
                      spec.indexes);
  }
  void Open(TDataFile& table, bool exclusive = false, const std::string& name = "t.DAT") {
    table.SetExclusive(exclusive);
    table.SetFileName(dir_.Path(name));
    table.Open();
  }
  // One Integer field "Id" under the primary index.
  static TableSpec IntTable() { return {{Def(1, "Id", fcInteger)}, {IndexDef("", {1})}}; }

  testing_support::TempDir dir_;
};
