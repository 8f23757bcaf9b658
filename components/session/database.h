// TVarnelDatabase: a named directory inside a session. Connecting touches no
// file, checks no path and opens no table; datasets open their tables in
// Directory() through cursors of their own.
//
// Ownership:
//   - Session(): not owned; the session clears it when it is freed first.
//   - The dataset list does not own its datasets; each one adds and removes
//     itself (AddDataSet / RemoveDataSet).
// Invariants:
//   1. The database is in Session()'s database list, and in no other.
//   2. Within one session no two databases carry the same non-empty name
//      (letter case ignored) unless both have HandleShared on.
//   3. Connected() exactly when Handle() is not 0; closed, RefCount() is 0
//      and no dataset is listed.
#pragma once

#include <string>
#include <vector>

#include "classlib/component.h"

class TVarnelSession;
class TVarnelDatabaseUser;

class TVarnelDatabase : public TComponent {
 public:
  // Joins the auto-session of AOwner's components, else AOwner when it is a
  // session, else the default session; KeepConnection on.
  explicit TVarnelDatabase(TComponent* AOwner);
  // Closes (datasets disconnected; errors swallowed), leaves its session.
  // Never throws.
  ~TVarnelDatabase() override;

  // --- Published properties ---------------------------------------------------
  bool Connected() const { return handle_ != 0; }
  // While loading only remembered (Loaded connects); else Open or Close.
  void SetConnected(bool Value);
  const std::string& DatabaseName() const { return databaseName_; }
  // Closed only; a path name (IsPathName) only for a temporary database;
  // checked against the session's other databases.
  void SetDatabaseName(const std::string& Value);
  // A temporary database named by a path: that path; otherwise the
  // directory as set (no separator added or removed).
  std::string Directory() const;
  void SetDirectory(const std::string& Value);  // closed only
  bool HandleShared() const { return handleShared_; }
  void SetHandleShared(bool Value) { handleShared_ = Value; }
  bool KeepConnection() const { return keepConnection_; }
  // Switched off with no user left: closes.
  void SetKeepConnection(bool Value);
  const std::string& SessionName() const { return sessionName_; }
  // Closed only; binds to that session when it exists.
  void SetSessionName(const std::string& Value);

  // --- State --------------------------------------------------------------------
  TVarnelSession* Session() const { return session_; }
  bool Temporary() const { return temporary_; }
  void SetTemporary(bool Value) { temporary_ = Value; }
  int RefCount() const { return refCount_; }
  int Handle() const { return handle_; }
  int DataSetCount() const { return static_cast<int>(dataSets_.size()); }
  // Requires: 0 <= Index < DataSetCount().
  TVarnelDatabaseUser* DataSets(int Index) const { return dataSets_.at(static_cast<size_t>(Index)); }

  // --- Operations ---------------------------------------------------------------
  // Nothing when connected. Name required (unless temporary), its session
  // must exist and is started; a HandleShared database takes over a connected
  // namesake's handle, else the handle is set under the session's Lock.
  void Open();
  // Nothing when closed. Disconnects the datasets (last first), then handle
  // and user count go to 0.
  void Close();
  // Moves the database to the session SessionName() names: Required raises
  // when there is none and starts it; otherwise a missing one changes nothing.
  // A name clash in the new session empties DatabaseName() and raises.
  void BindSession(bool Required);
  // Raises "Database name %s already exists." when another database of the
  // session has Name, unless both share handles; an unused temporary
  // namesake is freed instead.
  void ValidateName(const std::string& Name);
  void CheckInactive() const;      // "Cannot perform this operation on an open database."
  void CheckDatabaseName() const;  // "Database name is missing."
  // Disconnects every listed dataset, last first.
  void CloseDataSets();
  void AddDataSet(TVarnelDatabaseUser* DataSet);
  void RemoveDataSet(TVarnelDatabaseUser* DataSet);

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TVarnelSession;
  void OpenFromExistingDB();
  void JoinSession(TVarnelSession* Value);
  void DetachSession() { session_ = nullptr; }
  void AddRef() { ++refCount_; }
  void Release() { if (refCount_ > 0) --refCount_; }

  std::vector<TVarnelDatabaseUser*> dataSets_;  // not owned
  bool keepConnection_ = true;
  bool temporary_ = false;
  bool streamedConnected_ = false;
  bool acquiredHandle_ = false;
  bool handleShared_ = false;
  int refCount_ = 0;
  int handle_ = 0;
  TVarnelSession* session_ = nullptr;  // see Ownership
  std::string sessionName_;
  std::string databaseName_;
  std::string directory_;
};
