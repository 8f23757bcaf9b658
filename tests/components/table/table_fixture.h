// The table tests' fixture: the components started afresh with the default
// session active, the database component "Brevant" over a temporary folder
// holding the journal table "type1.DAT" (four rows) and the lines table
// "lines.DAT" (groups 1 to 3, Seq 1 to 3 each), and a table component on
// type1 (not open). Everything is owned by a root component freed before the
// components end.
#pragma once

#include <memory>
#include <string>

#include "classlib/component.h"
#include "components/session/components_fixture.h"
#include "components/table/varnel_table.h"
#include "engine/varnel_engine_error.h"
#include "platform/format_settings.h"
#include "support/engine_tables.h"
#include "support/temp_dir.h"

// Exposes the lookup cursor the search operations use.
class TLookupTable : public TVarnelTable {
 public:
  using TVarnelTable::TVarnelTable;
  using TVarnelTable::GetLookupCursor;
};

class TableComponentTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    ::Session()->SetActive(true);
    using namespace testing_support;
    CreateEngineTable(dir_.Path("type1.DAT"), JournalTableSpec());
    {
      EngineRows rows(dir_.Path("type1.DAT"));
      for (int i = 1; i <= 4; ++i) rows.Insert({{2, "Entry " + std::to_string(i)}, {3, 739000 + (5 - i)}});
    }
    CreateEngineTable(dir_.Path("lines.DAT"), LinesTableSpec());
    {
      EngineRows rows(dir_.Path("lines.DAT"));
      for (int g = 1; g <= 3; ++g) {
        for (int s = 1; s <= 3; ++s) {
          rows.Insert({{2, g}, {3, s}, {4, "g" + std::to_string(g) + "s" + std::to_string(s)}});
        }
      }
    }
    db_ = new TVarnelDatabase(root_.get());
    db_->SetDatabaseName("Brevant");
    db_->SetDirectory(dir_.path());
    table_ = NewTable("type1.dat");
  }
  void TearDown() override {
    root_.reset();
    ComponentsTest::TearDown();
  }

  TLookupTable* NewTable(const std::string& name) {
    auto* t = new TLookupTable(root_.get());
    t->SetDatabaseName("Brevant");
    t->SetTableName(name);
    t->SetLockRetryCount(1);
    t->SetLockWaitTime(1);
    return t;
  }

  FormatSettingsGuard settings_;
  testing_support::TempDir dir_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TVarnelDatabase* db_ = nullptr;
  TLookupTable* table_ = nullptr;
};
