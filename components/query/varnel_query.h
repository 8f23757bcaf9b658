// TVarnelQuery: the dataset whose records are the answer of an SQL SELECT.
// It keeps the SQL lines and their parameters, turns ":name" markers into
// the SQL engine's "?" (ParamCheck), and at every open builds a new
// statement (TDataQuery) for the text, prepares it in the database's
// directory, binds the parameter values and runs it; the cursor the
// statement answers with (a temporary result table, an INTO table or a live
// view of the single source table) is the dataset's cursor. Closing frees
// the statement, which closes its sources and deletes its temporary result
// files, so every open parses and runs the text again.
//
//   auto* q = new TVarnelQuery(owner);
//   q->SetDatabaseName("Brevant");
//   q->SQL().Add("select * from type1 where type1num < :limit");
//   q->ParamByName("limit")->SetAsInteger(1000);
//   q->Open();
//
// A failed open leaves the query closed: no statement, no database held, no
// result file and no lock.
//
// Ownership: the query owns its SQL list, its parameters, its data link,
// the stored "Data" image and, from an open to the close, its statement,
// which owns the cursor (OwnedByQuery: DestroyHandle leaves it alone).
// DataSource is not owned.
// Invariants:
//   1. Statement() != nullptr only while the query holds its database
//      (DBFlags() not empty); Prepared() == (Statement() != nullptr).
//   2. While open, Handle() is the cursor Statement() answered with.
//   3. Text() is the SQL lines' text, its markers rewritten when ParamCheck
//      held at the last change (or the query was loading).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/string_list.h"
#include "components/params/varnel_params.h"
#include "components/query/query_data_link.h"
#include "components/table/varnel_db_dataset.h"
#include "sql/data_query.h"

class TDataSource;

class TVarnelQuery : public TVarnelDBDataSet {
 public:
  explicit TVarnelQuery(TComponent* AOwner);
  ~TVarnelQuery() override;

  // --- SQL and parameters ----------------------------------------------------------
  // Every change of the lines runs QueryChanged once (once per update
  // bracket): the query is disconnected and, with ParamCheck, the
  // parameters are made anew from the markers, keeping the values of
  // same-named ones.
  TStringList& SQL() { return sql_; }
  // Takes Value's lines in one change, when their text differs.
  void SetSQL(const TStringList& Value);
  // The text handed to the SQL engine.
  const std::string& Text() const { return text_; }
  TVarnelParams& Params() { return params_; }
  // Copies the values of Value's same-named parameters (exact names); the
  // list itself stays.
  void SetParams(const TVarnelParams& Value) { params_.AssignValues(Value); }
  int ParamCount() const { return params_.Count(); }
  // "Parameter '%s' not found" when none.
  TVarnelParam* ParamByName(const std::string& Value) const { return params_.ParamByName(Value); }
  bool ParamCheck = true;

  // --- Properties ---------------------------------------------------------------------
  // Asks the SQL engine for a live view of the single source table;
  // takes effect at the next open.
  bool RequestLive = false;
  // Written through to the statement and the open cursor at once.
  uint8_t LockRetryCount() const { return lockRetryCount_; }
  void SetLockRetryCount(uint8_t Value);
  uint16_t LockWaitTime() const { return lockWaitTime_; }
  void SetLockWaitTime(uint16_t Value);
  // Handed to the statement for each run; the sender is the statement.
  TQueryProgressEvent OnQueryProgress;

  // The master whose fields feed the unbound parameters. A source whose
  // dataset leads back to this query raises "Circular datalinks are not
  // allowed".
  TDataSource* DataSource() const { return dataLink_.DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSource* GetDataSource() override { return dataLink_.DataSource(); }

  // The opaque form-data image "Data": kept, written back, dropped when the
  // SQL text changes.
  const std::optional<std::vector<uint8_t>>& SQLBinary() const { return sqlBinary_; }

  // --- Statement ----------------------------------------------------------------------
  TDataQuery* Statement() const { return statement_.get(); }
  bool Prepared() const { return prepared_; }
  // While the cursor is open "Cannot perform this operation on an open
  // dataset". False frees the statement. True needs the database held (an
  // open under way; else "Cannot perform this operation on a closed
  // dataset") and a text of at least 2 characters ("No SQL statement
  // available"), then prepares a new statement.
  void SetPrepared(bool Value);
  void Unprepare() { SetPrepared(false); }
  // Closes and unprepares; releases the database.
  void Disconnect() override;
  // Clearing the last flag unprepares first.
  void SetDBFlag(int Flag, bool Value) override;
  // With the controls disabled: close and open again when the master is
  // active and not in set-key state.
  void RefreshParams();

 protected:
  // The answer of a new statement (GetQueryCursor).
  TDataFile* CreateHandle() override;
  void DefineProperties(TFiler& Filer) override;

 private:
  TDataFile* GetQueryCursor();
  void QueryChanged();
  void PrepareSQL(const std::string& Value);
  void BindParams();
  TDataFile* ExecuteStatement();
  void FreeStatement();
  // Unbound parameters take the master's same-named fields.
  void SetParamsFromCursor();

  TStringList sql_;
  TVarnelParams params_;
  TVarnelQueryDataLink dataLink_{this};
  std::unique_ptr<TDataQuery> statement_;  // from prepare to the close
  std::string text_;
  std::optional<std::vector<uint8_t>> sqlBinary_;
  bool prepared_ = false;
  uint8_t lockRetryCount_ = 15;
  uint16_t lockWaitTime_ = 100;
};
