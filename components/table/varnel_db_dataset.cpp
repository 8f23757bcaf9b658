/*
 * Ties a dataset's use of its database to a 16-bit set of flags. Opening the cursor or entering a
 * TDBFlagScope sets a flag; the first one finds the session by name, asks it for the database and
 * joins the database's dataset list. Clearing the last flag undoes this in reverse. Names may
 * change only while nothing is held, since the release goes to the database that was opened.
 */
#include "components/table/varnel_db_dataset.h"

#include "classlib/database_error.h"
#include "classlib/dataset/data_source.h"
#include "components/messages/component_messages.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/session/session_list.h"
#include "components/session/session_unit.h"
#include "engine/engine_error.h"
#include "engine/scope_guards.h"

TVarnelDBDataSet::TVarnelDBDataSet(TComponent* AOwner) : TVarnelDataSet(AOwner) {
  if (TVarnelSession* s = TVarnelSession::FindAutoSession(AOwner)) sessionName_ = s->SessionName();
}

TVarnelDBDataSet::~TVarnelDBDataSet() {
  Destroying();
  Quietly([this] { Disconnect(); });
}

void TVarnelDBDataSet::Disconnect() {
  Close();
  // Closing an open dataset clears flag 0; the loop drops what is left, such as a maintenance
  // flag, and stops once the set is empty.
  for (int flag = 0; flag < 16 && dbFlags_ != 0; ++flag) SetDBFlag(flag, false);
}

TVarnelDBDataSet::TDBFlagScope::~TDBFlagScope() {
  Quietly([this] { dataSet_.SetDBFlag(flag_, false); });
}

void TVarnelDBDataSet::SetDatabaseName(const std::string& Value) {
  if (Value == databaseName_) return;
  CheckInactive();
  if (database_ != nullptr) DatabaseError(dbbase::SDatabaseOpen);
  databaseName_ = Value;
  DataEvent(dePropertyChange);
}

void TVarnelDBDataSet::SetSessionName(const std::string& Value) {
  CheckInactive();
  sessionName_ = Value;
  DataEvent(dePropertyChange);
}

bool TVarnelDBDataSet::CheckOpen(uint16_t Status) {
  CheckEngineStatus(Status, TableFileName());
  return true;
}

bool TVarnelDBDataSet::IsLinkedTo(TDataSource* Source) {
  // The bound ends a walk caught in a loop that does not contain this dataset, such as B to C and
  // back to B.
  for (int depth = 0; Source != nullptr && depth < 1000; ++depth) {
    TDataSet* master = Source->DataSet();
    if (master == nullptr) break;
    if (master == this) return true;
    Source = master->GetDataSource();
  }
  return false;
}

TVarnelDatabase* TVarnelDBDataSet::OpenDatabase() {
  return Sessions().GetSession(sessionName_)->OpenDatabase(databaseName_, Owner());
}

// Runs before the first open. When the named session lacks the database but the default session
// has it, that component is asked to bind to its session, so that the lookup in OpenDatabase can
// then find it.
void TVarnelDBDataSet::CheckDBSessionName() {
  if (sessionName_.empty() || databaseName_.empty()) return;
  TVarnelSession* named = Sessions().FindSession(sessionName_);
  if (named == nullptr || named->FindDatabase(databaseName_, Owner()) != nullptr) return;
  if (TVarnelDatabase* db = ::Session()->FindDatabase(databaseName_, Owner())) db->BindSession(true);
}

void TVarnelDBDataSet::SetDBFlag(int Flag, bool Value) {
  if (Flag < 0 || Flag > 15) return;
  const auto bit = static_cast<uint16_t>(1u << Flag);
  if (Value) {
    if ((dbFlags_ & bit) != 0) return;
    if (dbFlags_ == 0) {
      CheckDBSessionName();
      database_ = OpenDatabase();
      database_->AddDataSet(this);
    }
    // Reached only after a successful open, so a failed OpenDatabase leaves no flag set. Flags 0
    // and 4 give 0x0011; clearing 0 leaves 0x0010 and the database stays held.
    dbFlags_ = static_cast<uint16_t>(dbFlags_ | bit);
    return;
  }
  if ((dbFlags_ & bit) == 0) return;
  dbFlags_ = static_cast<uint16_t>(dbFlags_ & ~bit);
  if (dbFlags_ != 0) return;
  TVarnelDatabase* db = database_;
  // Cleared first, because CloseDatabase may free a temporary database.
  database_ = nullptr;
  db->RemoveDataSet(this);
  if (db->Session() != nullptr) db->Session()->CloseDatabase(db);
}

void TVarnelDBDataSet::OpenCursor(bool InfoQuery) {
  SetDBFlag(dbfOpened, true);
  TVarnelDataSet::OpenCursor(InfoQuery);
}

void TVarnelDBDataSet::CloseCursor() {
  // The cursor goes before the database it was opened in.
  TVarnelDataSet::CloseCursor();
  SetDBFlag(dbfOpened, false);
}
