/*
 * Runs an SQL text as a dataset. A change of the SQL lines goes through QueryChanged, which closes
 * the query and rebuilds text and parameters. An open comes in through CreateHandle: the statement
 * is prepared, unbound parameters are filled from the master, values are bound and the statement
 * is executed, its cursor becoming the dataset's. The way back is Disconnect or the clearing of
 * the last database flag, both ending in SetPrepared(false), which frees the statement. The
 * statement must not be freed while the cursor is open, so closing comes before unpreparing.
 */
#include "components/query/varnel_query.h"

#include <cstdint>

#include "classlib/database_error.h"
#include "classlib/dataset/data_source.h"
#include "classlib/dataset/field.h"
#include "classlib/db_consts.h"
#include "classlib/stream.h"
#include "components/messages/component_messages.h"
#include "components/messages/varnel_engine_error.h"
#include "components/params/param_record.h"
#include "components/query/param_markers.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "engine/file_session.h"
#include "engine/scope_guards.h"
#include "engine/text_utils.h"

namespace {

size_t PasswordCount(TVarnelSession* session) {
  return session != nullptr && session->Handle() != nullptr ? session->Handle()->Passwords().Count() : 0;
}

// The session's password request for a statement. A handler that answers
// "try again" without adding a password would make the engine ask forever:
// that answer counts as giving up.
TPasswordRequestEvent StatementPasswordRequest(TVarnelSession* session) {
  // Without a session there is nobody to ask, so the statement gets an empty callback.
  if (session == nullptr) return {};
  return [session] {
    const size_t before = PasswordCount(session);
    return session->GetPassword() && PasswordCount(session) != before;
  };
}

// Clears the statement's callbacks when the call is over.
class StatementEventScope {
 public:
  // Holds only a reference, so the statement must outlive the scope. The statement stays after the
  // call, while the callbacks were meant for that one call.
  explicit StatementEventScope(TDataQuery& statement) : statement_(statement) {}
  ~StatementEventScope() {
    statement_.SetPasswordCallback(nullptr);
    statement_.OnQueryProgress = nullptr;
  }
  StatementEventScope(const StatementEventScope&) = delete;
  StatementEventScope& operator=(const StatementEventScope&) = delete;

 private:
  TDataQuery& statement_;
};

// Re-enables the controls at the end of the scope.
class ControlsOff {
 public:
  explicit ControlsOff(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
  ~ControlsOff() { dataSet_.EnableControls(); }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  TDataSet& dataSet_;
};

}  // namespace

TVarnelQuery::TVarnelQuery(TComponent* AOwner) : TVarnelDBDataSet(AOwner) {
  sql_.OnChange = [this](TObject*) { QueryChanged(); };
}

// The SQL list's handler captures this query, so it is removed before the members go. Disconnect
// runs while the statement and the data link still exist.
TVarnelQuery::~TVarnelQuery() {
  Destroying();
  Quietly([this] { Disconnect(); });
  sql_.OnChange = nullptr;
  dataLink_.SetDataSource(nullptr);
}

// --- SQL text and parameters -------------------------------------------------------------

void TVarnelQuery::SetSQL(const TStringList& Value) {
  // The equal-text return also covers being handed the query's own list, which the Clear below
  // would empty before it is read.
  if (Value.Text() == sql_.Text()) return;
  Disconnect();
  TStringListUpdate update(sql_);  // one change for all the lines
  sql_.Clear();
  for (const std::string& line : Value.Lines()) sql_.Add(line);
}

void TVarnelQuery::QueryChanged() {
  text_ = sql_.Text();
  // While loading, only the text's markers are rewritten; the stored image is kept, since the
  // reset below is not reached.
  if (ComponentState().Contains(csLoading)) {
    // The parameters come from the form data.
    CreateParams(nullptr, text_);
    return;
  }
  Disconnect();
  sqlBinary_.reset();
  if (ParamCheck || ComponentState().Contains(csDesigning)) {
    TVarnelParams fresh;
    CreateParams(&fresh, text_);
    // Same-named parameters survive an edit: going from ":x and :y" to ":x and :z" keeps the value
    // of x, drops y and leaves z without a value.
    fresh.AssignValues(params_);
    params_.Assign(&fresh);
  }
  DataEvent(dePropertyChange);
}

void TVarnelQuery::DefineProperties(TFiler& Filer) {
  TVarnelDBDataSet::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& Stream) {
        const int64_t size = Stream.Size() - Stream.Position();
        // ReadBuffer takes a 32-bit count, so a longer remainder is refused before anything is
        // allocated.
        if (size < 0 || size > INT32_MAX) DatabaseError(dbconsts::SReadError);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (!bytes.empty()) Stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        // Stored only after the whole read succeeded; a failed read leaves the former image in
        // place.
        sqlBinary_ = std::move(bytes);
      },
      [this](TStream& Stream) {
        if (sqlBinary_ && !sqlBinary_->empty())
          Stream.WriteBuffer(sqlBinary_->data(), static_cast<int32_t>(sqlBinary_->size()));
      },
      sqlBinary_.has_value());
}

// --- Properties ------------------------------------------------------------------------------

void TVarnelQuery::SetLockRetryCount(uint8_t Value) {
  if (Value == lockRetryCount_) return;
  lockRetryCount_ = Value;
  if (statement_) statement_->LockRetryCount = Value;
  // A live answer is the source's own cursor: it waits as set now.
  if (Handle() != nullptr) Handle()->LockRetryCount = Value;
}

void TVarnelQuery::SetLockWaitTime(uint16_t Value) {
  if (Value == lockWaitTime_) return;
  lockWaitTime_ = Value;
  if (statement_) statement_->LockWaitTime = Value;
  if (Handle() != nullptr) Handle()->LockWaitTime = Value;
}

void TVarnelQuery::SetDataSource(TDataSource* Value) {
  // Checked before the link is touched, so a refused source leaves the present one connected.
  if (IsLinkedTo(Value)) DatabaseError(dbconsts::SCircularDataLink);
  dataLink_.SetDataSource(Value);
}

// --- Statement -----------------------------------------------------------------------------

void TVarnelQuery::SetPrepared(bool Value) {
  // Comes before the equality test: with an open cursor even an unchanged value raises.
  if (IsCursorOpen()) DatabaseError(dbconsts::SDataSetOpen);
  if (Value == prepared_) return;
  if (!Value) {
    FreeStatement();
  } else {
    // The statement is prepared in the database's directory, held by the open.
    if (Database() == nullptr) DatabaseError(dbconsts::SDataSetClosed);
    if (text_.size() < 2) DatabaseError(dbbase::SEmptySQLStatement);
    PrepareSQL(text_);
  }
  // Reached only when preparing succeeded; after a failure the flag is still false, matching the
  // statement PrepareSQL has dropped.
  prepared_ = Value;
}

void TVarnelQuery::Disconnect() {
  // The base closes the cursor first, because SetPrepared refuses to work while one is open.
  TVarnelDBDataSet::Disconnect();
  Unprepare();
}

void TVarnelQuery::SetDBFlag(int Flag, bool Value) {
  if (!Value && Flag >= 0 && Flag <= 15) {
    // The flags left once this one is cleared. With flags 0b0101, clearing bit 2 leaves 0b0001 and
    // the statement stays; clearing bit 0 after that leaves 0 and frees it while the database is
    // still held.
    const auto others = static_cast<uint16_t>(DBFlags() & ~(1u << Flag));
    if (others == 0) SetPrepared(false);
  }
  TVarnelDBDataSet::SetDBFlag(Flag, Value);
}

TDataFile* TVarnelQuery::CreateHandle() { return GetQueryCursor(); }

TDataFile* TVarnelQuery::GetQueryCursor() {
  if (sql_.Count() == 0) DatabaseError(dbbase::SEmptySQLStatement);
  // Preparing comes before the master's values are read and bound, since BindParams needs the
  // statement. It does nothing when the query is already prepared.
  SetPrepared(true);
  if (dataLink_.DataSource() != nullptr) SetParamsFromCursor();
  return ExecuteStatement();
}

void TVarnelQuery::PrepareSQL(const std::string& Value) {
  statement_ = std::make_unique<TDataQuery>(this);
  try {
    statement_->RequestLive = RequestLive ? 1 : 0;
    statement_->LockRetryCount = lockRetryCount_;
    statement_->LockWaitTime = lockWaitTime_;
    // The directory whole: a cut path would name other tables.
    statement_->SetDirectory(AddBackslash(Database()->Directory()));
    // Declared inside the try, so on an error its destructor runs before the handler frees the
    // statement it refers to.
    StatementEventScope events(*statement_);
    statement_->SetPasswordCallback(StatementPasswordRequest(Database()->Session()));
    CheckOpen(statement_->Prepare(Value));
  } catch (...) {
    statement_.reset();
    throw;
  }
}

void TVarnelQuery::BindParams() {
  const ParamRecord record = BuildParamRecord(params_);
  CheckEngineStatus(statement_->SetParams(record));
}

TDataFile* TVarnelQuery::ExecuteStatement() {
  if (params_.Count() > 0) BindParams();
  StatementEventScope events(*statement_);
  statement_->OnQueryProgress = OnQueryProgress;
  TDataFile* cursor = nullptr;
  CheckEngineStatus(statement_->Execute(cursor));
  // The statement keeps ownership of this cursor; a caller must not free it.
  return cursor;
}

void TVarnelQuery::FreeStatement() { statement_.reset(); }

void TVarnelQuery::SetParamsFromCursor() {
  TDataSet* master = dataLink_.DataSet();
  if (master == nullptr) return;
  master->FieldDefs().Update();
  for (int i = 0; i < params_.Count(); ++i) {
    TVarnelParam* p = params_.At(i);
    // A bound parameter keeps the value it was given; only the others follow the master.
    if (p->Bound()) continue;
    p->AssignField(*master->FieldByName(p->Name()));
    // Left unbound on purpose, so the next open reads the master's field again instead of keeping
    // this value.
    p->SetBound(false);
  }
}

void TVarnelQuery::RefreshParams() {
  // The guard turns the controls on again even when Open raises.
  ControlsOff disabled(*this);
  TDataSet* master = dataLink_.DataSet();
  // With a closed master nothing happens here: the query keeps the rows it has.
  if (master != nullptr && master->Active() && master->State() != dsSetKey) {
    Close();
    Open();
  }
}
