/*
 * Keeps a named directory's connection state, its users and its place in a session. Open checks
 * the name, binds to and starts the session, then takes a handle, either a connected namesake's or
 * its own; Close disconnects the listed datasets before it clears the handle. Names are checked
 * against the session's other databases when they are set and again when the database moves to
 * another session. The handle is only a connected mark, and the user count is kept by the session
 * through AddRef and Release.
 */
#include "components/session/database.h"

#include "classlib/database_error.h"
#include "components/messages/component_messages.h"
#include "components/session/database_user.h"
#include "components/session/is_path_name.h"
#include "components/session/pointer_list.h"
#include "components/session/session.h"
#include "components/session/session_list.h"
#include "components/session/session_unit.h"
#include "engine/scope_guards.h"
#include "platform/win1252.h"

TVarnelDatabase::TVarnelDatabase(TComponent* AOwner) : TComponent(AOwner) {
  TVarnelSession* s = TVarnelSession::FindAutoSession(AOwner);
  if (s == nullptr) s = dynamic_cast<TVarnelSession*>(AOwner);
  if (s == nullptr) s = ::Session();
  if (s == nullptr) DatabaseError("The default session is gone");
  // Set before the name, so that the BindSession run by SetSessionName has nothing to move when
  // the name leads back to this session.
  session_ = s;
  SetSessionName(s->SessionName());
  s->AddDatabase(this);
}

TVarnelDatabase::~TVarnelDatabase() {
  Destroying();
  Quietly([this] { Close(); });
  // Close may have stopped on an error that was swallowed, leaving datasets listed.
  dataSets_.clear();
  if (session_ != nullptr) session_->RemoveDatabase(this);
}

// --- Properties ---------------------------------------------------------------

void TVarnelDatabase::SetConnected(bool Value) {
  if (ComponentState().Contains(csLoading)) {
    streamedConnected_ = Value;
    return;
  }
  if (Value)
    Open();
  else
    Close();
}

void TVarnelDatabase::SetDatabaseName(const std::string& Value) {
  if (ComponentState().Contains(csLoading)) {
    databaseName_ = Value;
    return;
  }
  if (Value == databaseName_) return;
  CheckInactive();
  // "C:\data" is refused for an ordinary database but accepted for a temporary one, whose name is
  // its directory.
  if (!Value.empty() && !temporary_ && IsPathName(Value))
    DatabaseErrorFmt(dbbase::SInvalidDatabaseName, {Value});
  ValidateName(Value);
  databaseName_ = Value;
}

std::string TVarnelDatabase::Directory() const {
  // An empty name counts as a path too, so an unnamed temporary database answers with the empty
  // string, not with directory_.
  if (temporary_ && IsPathName(databaseName_)) return databaseName_;
  return directory_;
}

void TVarnelDatabase::SetDirectory(const std::string& Value) {
  CheckInactive();
  directory_ = Value;
}

void TVarnelDatabase::SetKeepConnection(bool Value) {
  if (Value == keepConnection_) return;
  keepConnection_ = Value;
  // Open by itself adds no user, so a database that was opened directly and has no users closes
  // here as well.
  if (!Value && refCount_ == 0) Close();
}

void TVarnelDatabase::SetSessionName(const std::string& Value) {
  CheckInactive();
  if (Value == sessionName_) return;
  sessionName_ = Value;
  BindSession(false);
}

// --- Loading and notifications ----------------------------------------------------

void TVarnelDatabase::Loaded() {
  TComponent::Loaded();
  if (streamedConnected_)
    Open();
  else
    BindSession(false);
}

void TVarnelDatabase::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && session_ != nullptr &&
      AComponent == static_cast<TComponent*>(session_) && !session_->IsDefault())
    session_ = nullptr;
}

// --- Connecting -----------------------------------------------------------------------

void TVarnelDatabase::Open() {
  if (handle_ != 0) return;
  CheckDatabaseName();
  BindSession(true);
  if (handleShared_) {
    OpenFromExistingDB();
    // No connected namesake gives handle 0; the database then goes on to take a handle of its own.
    // It cannot find itself, as it is not connected yet.
    if (handle_ != 0) return;
  }
  TVarnelSessionLock lock(*session_);
  handle_ = 1;
  acquiredHandle_ = true;
}

void TVarnelDatabase::OpenFromExistingDB() {
  handle_ = session_->FindSharedHandle(databaseName_);
  acquiredHandle_ = false;
}

void TVarnelDatabase::Close() {
  if (handle_ == 0) return;
  // Runs while the handle is still set. If a dataset raises, the error leaves from here and the
  // database stays connected.
  CloseDataSets();
  acquiredHandle_ = false;
  handle_ = 0;
  refCount_ = 0;
}

void TVarnelDatabase::CloseDataSets() {
  while (!dataSets_.empty()) {
    // The last entry is read anew on each pass because Disconnect normally shortens the list: from
    // A, B, C first C goes, then B, then A.
    TVarnelDatabaseUser* last = dataSets_.back();
    last->Disconnect();
    // A dataset that did not leave the list must not loop forever.
    if (!dataSets_.empty() && dataSets_.back() == last) dataSets_.pop_back();
  }
}

void TVarnelDatabase::AddDataSet(TVarnelDatabaseUser* DataSet) { AppendOnce(dataSets_, DataSet); }

void TVarnelDatabase::RemoveDataSet(TVarnelDatabaseUser* DataSet) { RemoveItem(dataSets_, DataSet); }

// --- Session binding and names ---------------------------------------------------------

void TVarnelDatabase::JoinSession(TVarnelSession* Value) {
  if (Value == session_) return;
  // Leaving the old list before entering the new one keeps the database in one session's list at a
  // time.
  if (session_ != nullptr) session_->RemoveDatabase(this);
  session_ = Value;
  if (session_ != nullptr) session_->AddDatabase(this);
}

void TVarnelDatabase::BindSession(bool Required) {
  TVarnelSession* s =
      Required ? Sessions().GetSession(sessionName_) : Sessions().FindSession(sessionName_);
  if (s != nullptr && s != session_) {
    JoinSession(s);
    try {
      // Can only follow the move, since ValidateName searches the list of the current session.
      // After a clash the database stays in the new session without a name.
      ValidateName(databaseName_);
    } catch (...) {
      databaseName_.clear();
      throw;
    }
  }
  if (Required && s != nullptr) s->SetActive(true);
}

void TVarnelDatabase::ValidateName(const std::string& Name) {
  if (Name.empty() || session_ == nullptr) return;
  TVarnelDatabase* other = nullptr;
  for (int i = 0; i < session_->DatabaseCount(); ++i) {
    TVarnelDatabase* db = session_->Databases(i);
    if (db != this && (!db->DatabaseName().empty() || db->Temporary()) &&
        AnsiSameText(db->DatabaseName(), Name)) {
      other = db;
      break;
    }
  }
  if (other == nullptr) return;
  if (handleShared_ && other->HandleShared()) return;
  if (other->Temporary() && other->RefCount() == 0) {
    // Deleting waits until the loop is over, because the destructor takes the database out of the
    // list that the loop walks.
    delete other;
    return;
  }
  DatabaseErrorFmt(dbbase::SDuplicateDatabaseName, {Name});
}

void TVarnelDatabase::CheckInactive() const {
  if (Connected()) DatabaseError(dbbase::SDatabaseOpen);
}

void TVarnelDatabase::CheckDatabaseName() const {
  if (databaseName_.empty() && !temporary_) DatabaseError(dbbase::SDatabaseNameMissing);
}
