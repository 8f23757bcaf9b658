// DatabaseTest: the components started afresh with the default session
// active, the database component "Brevant" over a temporary folder, and
// table components made on it; everything owned by a root component freed
// before the components end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "classlib/component.h"
#include "support/components_fixture.h"
#include "components/table/varnel_table.h"
#include "engine/varnel_engine_error.h"
#include "platform/format_settings.h"
#include "support/engine_tables.h"
#include "support/temp_dir.h"

class DatabaseTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    ::Session()->SetActive(true);
    db_ = new TVarnelDatabase(root_.get());
    db_->SetDatabaseName("Brevant");
    db_->SetDirectory(dir_.path());
  }
  void TearDown() override {
    root_.reset();
    ComponentsTest::TearDown();
  }

  // A closed table component (a T) for name, owned by the root, with short
  // lock waits.
  template <class T = TVarnelTable>
  T* NewTable(const std::string& name) {
    auto* t = new T(root_.get());
    t->SetDatabaseName("Brevant");
    t->SetTableName(name);
    t->SetLockRetryCount(1);
    t->SetLockWaitTime(1);
    return t;
  }

  FormatSettingsGuard settings_;
  testing_support::TempDir dir_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TVarnelDatabase* db_ = nullptr;  // owned by root_
};
