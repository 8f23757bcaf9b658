// JournalWindowsTest: the fixture of the listing and graph window tests: the
// forms' fixture (a fresh journal folder as the current directory, the
// scripted interaction, the message guard), the data-access components
// started with the default session active, the four record tables in
// "data", the database "Brevant" on it, and the report and graph queries.
// Header-only.
#pragma once

// The engine's headers come before Qt's (whose "slots" macro they would meet).
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/session/session_unit.h"
#include "engine_query.h"
#include "journal_tables.h"
#include "platform/format_settings.h"

#include <QDir>
#include <QStringList>

#include <array>
#include <filesystem>
#include <memory>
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
    for (auto& query : report_queries_) query = new EngineQuery(root_.get(), "Brevant");
    for (auto& query : graph_queries_) query = new EngineQuery(root_.get(), "Brevant");
  }
  ~JournalWindowsTest() override {
    root_.reset();
    EndDataAccessComponents();
  }

  std::string DataFolder() const { return folder_.path().toStdString() + "/data"; }
  const JournalTables& Tables() const { return *tables_; }

  ReportQueries Reports() {
    ReportQueries queries;
    for (size_t i = 0; i < queries.size(); ++i) queries[i] = report_queries_[i]->Query();
    return queries;
  }
  GraphQueries Graphs() {
    GraphQueries queries;
    for (size_t i = 0; i < queries.size(); ++i) queries[i] = graph_queries_[i]->Query();
    return queries;
  }
  EngineQuery& ReportQueryOf(ReportQuery query) { return *report_queries_[static_cast<size_t>(query)]; }
  EngineQuery& GraphQuery(int n) { return *graph_queries_[static_cast<size_t>(n - 1)]; }

  // The SQL engine's result tables left in the current directory.
  QStringList ResultTables() const {
    return QDir(folder_.path()).entryList({"TMP*"}, QDir::Files);
  }

  std::vector<ScriptedInteraction::Call> CallsOf(Kind kind) const { return ui_.get().CallsOf(kind); }

  FormatSettingsGuard settings_;

 private:
  std::unique_ptr<JournalTables> tables_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  std::array<EngineQuery*, kReportQueryCount> report_queries_{};  // owned by root_
  std::array<EngineQuery*, kGraphCount> graph_queries_{};         // owned by root_
};

// Holds a table's data file open exclusively, as another program would.
class ExclusiveHolder {
 public:
  explicit ExclusiveHolder(const std::string& path) {
    table_.SetExclusive(true);
    table_.SetFileName(path);
    table_.Open();
  }
  ~ExclusiveHolder() { table_.Close(); }
  ExclusiveHolder(const ExclusiveHolder&) = delete;
  ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;

 private:
  TDataFile table_;
};

}  // namespace app_testing
