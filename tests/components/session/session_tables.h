// Tables for the session tests, made with the engine's CreateTable.
// Requires: the engine runs (the default session is active).
#pragma once

#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "support/engine_tables.h"

// "Id" (Integer) under the primary index, optionally encrypted, plus extra
// fields.
inline void CreateIdTable(const std::string& path, const std::string& password = {},
                          std::vector<FieldDescriptor> extra = {}) {
  std::vector<FieldDescriptor> fields = {Def(1, "Id", fcInteger)};
  for (FieldDescriptor& f : extra) fields.push_back(f);
  std::vector<IndexDescriptor> indexes = {IndexDef("", {1})};
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  table.CreateTable(0, 0, 1, 0, !password.empty(), password, "", 512, fields, indexes);
}
