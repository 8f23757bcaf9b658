// Tables for the session tests, made with the engine's CreateTable.
// Requires: the engine runs (the default session is active).
#pragma once

#include <string>

#include "support/engine_tables.h"

// "Id" (Integer) under the primary index, encrypted with password unless
// it is empty.
inline void CreateIdTable(const std::string& path, const std::string& password = {}) {
  testing_support::TableSchema spec = testing_support::IdTableSpec();
  if (!password.empty()) spec.Encrypt(password);
  spec.Create(path);
}
