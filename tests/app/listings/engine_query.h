// EngineQuery: a stand-in for the query component in the window tests: a
// database dataset whose cursor is the answer of its SQL text, run through
// the SQL engine at every open (result tables deleted at the close), plus
// the StatementQuery handle the windows take. Header-only.
#pragma once

#include <memory>
#include <string>

#include "app/listings/statement_query.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/table/varnel_db_dataset.h"
#include "engine/text_utils.h"
#include "sql/data_query.h"

namespace app_testing {

class EngineQuery : public TVarnelDBDataSet {
 public:
  EngineQuery(TComponent* owner, const std::string& database) : TVarnelDBDataSet(owner) {
    SetDatabaseName(database);
  }
  ~EngineQuery() override { Disconnect(); }

  void SetSql(const std::string& sql) {
    Close();
    sql_ = sql;
  }
  const std::string& Sql() const { return sql_; }
  // How many statements have run.
  int Runs() const { return runs_; }

  StatementQuery Query() {
    return {this, [this](const std::string& sql) { SetSql(sql); }};
  }

 protected:
  TDataFile* CreateHandle() override {
    auto statement = std::make_unique<TDataQuery>(this);
    statement->LockRetryCount = 1;
    statement->LockWaitTime = 1;
    statement->SetDirectory(AddBackslash(Database()->Directory()));
    statement->SetPasswordCallback(Database()->Session()->PasswordRequest());
    CheckOpen(statement->Prepare(sql_));
    TDataFile* cursor = nullptr;
    CheckOpen(statement->Execute(cursor));
    ++runs_;
    statement_ = std::move(statement);
    return cursor;
  }
  void DestroyHandle() override {
    TVarnelDBDataSet::DestroyHandle();
    statement_.reset();
  }

 private:
  std::string sql_;
  std::unique_ptr<TDataQuery> statement_;  // owns the cursor while open
  int runs_ = 0;
};

}  // namespace app_testing
