// JournalWindowsTest: the fixture of the listing and graph window tests: the
// forms' fixture (a fresh journal folder as the current directory, the
// scripted interaction, the message guard), the data-access components
// started with the default session active, the four record tables in
// "data", the database "Brevant" on it, and the report and graph queries (query components of their own).
// Header-only.
#pragma once

// The engine's headers come before Qt's (whose "slots" macro they would meet).
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/session/session_unit.h"
#include "components/query/varnel_query.h"
#include "journal_tables.h"
#include "platform/format_settings.h"
#include "support/child_process.h"

#include <QDir>
#include <QStringList>

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "../forms_fixture.h"
#include "app/graphs/graph_form.h"
#include "app/listings/report_form.h"
#include "classlib/component.h"

namespace app_testing {

class JournalWindowsTest : public FormsTest {
 protected:
  JournalWindowsTest() {
    ResetDataAccessComponents();
    ::Session()->SetActive(true);
    std::filesystem::create_directory(DataFolder());
    tables_ = std::make_unique<JournalTables>(DataFolder());
    auto* database = new TVarnelDatabase(root_.get());
    database->SetDatabaseName("Brevant");
    database->SetDirectory("data");
    for (auto& query : report_queries_) query = NewQuery();
    for (auto& query : graph_queries_) query = NewQuery();
  }
  ~JournalWindowsTest() override {
    root_.reset();
    EndDataAccessComponents();
  }

  std::string DataFolder() const { return folder_.path().toStdString() + "/data"; }
  const JournalTables& Tables() const { return *tables_; }

  const ReportQueries& Reports() const { return report_queries_; }
  const GraphQueries& Graphs() const { return graph_queries_; }
  TVarnelQuery& ReportQueryOf(ReportQuery query) { return *report_queries_[static_cast<size_t>(query)]; }
  TVarnelQuery& GraphQuery(int n) { return *graph_queries_[static_cast<size_t>(n - 1)]; }

  // The SQL engine's result tables left in the current directory.
  QStringList ResultTables() const {
    return QDir(folder_.path()).entryList({"TMP*"}, QDir::Files);
  }

  std::vector<ScriptedInteraction::Call> CallsOf(Kind kind) const { return ui_.get().CallsOf(kind); }

  FormatSettingsGuard settings_;

 private:
  std::unique_ptr<JournalTables> tables_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  // A query on "Brevant" that gives up at once on a locked table.
  TVarnelQuery* NewQuery() {
    auto* query = new TVarnelQuery(root_.get());
    query->SetDatabaseName("Brevant");
    query->SetLockRetryCount(1);
    query->SetLockWaitTime(1);
    return query;
  }

  ReportQueries report_queries_{};  // owned by root_
  GraphQueries graph_queries_{};    // owned by root_
};

// Another process holding a table's data file open exclusively for the life
// of the object. The child touches the engine only.
class HeldByAnotherProcess {
 public:
  explicit HeldByAnotherProcess(const std::string& path)
      : child_([path](testing_support::ChildProcess::Channel& channel) {
          TDataFile table;
          table.SetExclusive(true);
          table.SetFileName(path);
          table.Open();
          channel.Send('r');
          channel.Receive();
          table.Close();
          return 0;
        }) {
    if (child_.Receive() != 'r') throw std::runtime_error("the other process could not open " + path);
  }
  ~HeldByAnotherProcess() {
    child_.Send('q');
    child_.Wait();
  }
  HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
  HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

 private:
  testing_support::ChildProcess child_;
};

}  // namespace app_testing
