// Tables created through TDataFile::CreateTable for the table tests, each
// defined by a TableSchema (support/table_schema.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/index/index_file.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

class TableTest : public EngineTest {
 protected:
  void Create(const TableSchema& spec, const std::string& name = "t.DAT") { spec.Create(dir_.Path(name)); }
  void Open(TDataFile& table, bool exclusive = false, const std::string& name = "t.DAT") {
    table.SetExclusive(exclusive);
    table.SetFileName(dir_.Path(name));
    table.Open();
  }
  // One Integer field "Id" under the primary index.
  static TableSchema IntTable() { return testing_support::IdTableSpec(); }

  testing_support::TempDir dir_;
};
