// The table tests' fixture: the components started afresh with the default
// session active, the database component "Brevant" over a temporary folder
// holding the journal table "type1.DAT" (four rows) and the lines table
// "lines.DAT" (groups 1 to 3, Seq 1 to 3 each), and a table component on
// type1 (not open). Everything is owned by a root component freed before the
// components end.
#pragma once

#include <memory>
#include <string>

#include "components/table/database_fixture.h"
#include "support/engine_tables.h"

// Exposes the lookup cursor the search operations use.
class TLookupTable : public TVarnelTable {
 public:
  using TVarnelTable::TVarnelTable;
  using TVarnelTable::GetLookupCursor;
};

class TableComponentTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    using namespace testing_support;
    JournalTableSpec().Create(dir_.Path("type1.DAT"));
    {
      EngineRows rows(dir_.Path("type1.DAT"));
      for (int i = 1; i <= 4; ++i) rows.Insert({{2, "Entry " + std::to_string(i)}, {3, 739000 + (5 - i)}});
    }
    LinesTableSpec().Create(dir_.Path("lines.DAT"));
    {
      EngineRows rows(dir_.Path("lines.DAT"));
      for (int g = 1; g <= 3; ++g) {
        for (int s = 1; s <= 3; ++s) {
          rows.Insert({{2, g}, {3, s}, {4, "g" + std::to_string(g) + "s" + std::to_string(s)}});
        }
      }
    }
    table_ = NewTable("type1.dat");
  }

  TLookupTable* NewTable(const std::string& name) { return DatabaseTest::NewTable<TLookupTable>(name); }

  TLookupTable* table_ = nullptr;
};
