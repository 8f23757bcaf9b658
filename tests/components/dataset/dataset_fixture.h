// The dataset tests' fixture: the engine running, a journal-shaped table in
// a temporary folder with four rows, and a file dataset on it owned by a
// root component.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "classlib/component.h"
#include "support/components_fixture.h"
#include "file_dataset.h"
#include "engine/varnel_engine_error.h"
#include "platform/format_settings.h"
#include "support/engine_tables.h"
#include "support/temp_dir.h"

class JournalDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::JournalTableSpec().Create(path_);
    testing_support::EngineRows rows(path_);
    for (int i = 1; i <= 4; ++i) {
      rows.Insert({{2, "Entry " + std::to_string(i)}, {3, 739000 + (5 - i)}, {4, "Cat" + std::to_string(i)},
                   {6, 10 * i}});
    }
  }

  // Moves the dataset to the row whose JNum is n.
  void GoToRow(TDataSet& d, int n) {
    d.First();
    while (!d.Eof() && d.FieldByName("JNum")->AsInteger() != n) d.Next();
    ASSERT_FALSE(d.Eof()) << "no row " << n;
  }

  FormatSettingsGuard settings_;
  EngineRunning engine_;
  testing_support::TempDir dir_;
  std::string path_ = dir_.Path("type1.DAT");
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TFileDataSet* data_ = new TFileDataSet(root_.get(), path_);
};
