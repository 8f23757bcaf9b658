// TVarnelSession: one engine session (TFileSession) as a component. Active
// means it holds its engine session; the default session (the first one
// created) owns the engine's own session, so starting it starts the engine
// and stopping it shuts the engine down. Its databases are reached by name;
// a name that no database component has gets a temporary database.
//
// Ownership:
//   - Handle(): the default session's is the engine's (ShutdownEngine frees
//     it); any other session owns its engine session (FreeFileSession at stop).
//   - The database list does not own its databases; temporary databases are
//     owned (as components) by the session and freed at its stop, at their
//     last CloseDatabase with KeepConnection off, or by a ValidateName.
//   - Databases still listed when the session is freed lose their session
//     (TVarnelDatabase::Session() becomes nullptr).
// Invariants:
//   1. Active() exactly when Handle() is not nullptr.
//   2. Each listed database has Session() == this.
//   3. LockCount() > 0 exactly while this session holds the global engine lock
//      through Lock.
//   4. A failed start leaves the session inactive.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/component.h"
#include "classlib/events.h"
#include "engine/file_session.h"
#include "engine/table/data_file.h"

class TFileSession;
class TVarnelDatabase;

// Sender: the session; Continue: set True when a password was added and the
// engine should look again.
using TVarnelPasswordEvent = std::function<void(TObject* Sender, bool& Continue)>;

class TVarnelSession : public TComponent {
 public:
  // Refuses ("This auto-session already exists.") an owner that holds an
  // auto-session; joins Sessions(); inactive, KeepConnections on.
  explicit TVarnelSession(TComponent* AOwner);
  // Stops the session (errors are swallowed), frees what it owns, leaves
  // Sessions(). Never throws.
  ~TVarnelSession() override;

  // --- Published properties ---------------------------------------------------
  bool Active() const { return handle_ != nullptr; }
  // While loading only remembered (applied in Loaded); otherwise starts or
  // stops the session when the value changes.
  void SetActive(bool Value);
  bool AutoSessionName() const { return autoSessionName_; }
  void SetAutoSessionName(bool Value);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool Value) { keepConnections_ = Value; }
  // Active (and not being written): the engine session's private directory;
  // otherwise the directory as set. Never changes letter case.
  std::string PrivateDir();
  // Active: handed to the engine session at once, whole.
  void SetPrivateDir(const std::string& Value);
  // How the engine's writes reach the disk: the process-wide engine setting
  // (GetDurability), the same in every session; drFull by default.
  TDurability Durability() const { return GetDurability(); }
  void SetDurability(TDurability Value) { ::SetDurability(Value); }
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& Value);
  bool SessionNameStored() const { return !autoSessionName_; }

  TVarnelPasswordEvent OnPassword;
  TNotifyEvent OnStartup;

  // --- State --------------------------------------------------------------------
  TFileSession* Handle() const { return handle_; }
  bool IsDefault() const { return default_; }
  int SessionNumber() const { return sessionNumber_; }
  int LockCount() const { return lockCount_; }
  int DatabaseCount() const { return static_cast<int>(databases_.size()); }
  // Requires: 0 <= Index < DatabaseCount().
  TVarnelDatabase* Databases(int Index) const { return databases_.at(static_cast<size_t>(Index)); }

  // --- Operations ---------------------------------------------------------------
  // The global engine lock, nested; the outermost Lock also makes the
  // session current (starting it when inactive). Each Lock needs one Unlock;
  // prefer TVarnelSessionLock.
  void Lock();
  void Unlock();
  // Starts the session when inactive; its engine session becomes the current one.
  void MakeCurrent();

  // The connected database a dataset is to use: a database component of that
  // name (one with HandleShared and owner AOwner first), else a new temporary
  // database (KeepConnection = KeepConnections(); a path name serves as its
  // directory). Counts one more user. On failure a database made here is freed.
  TVarnelDatabase* OpenDatabase(const std::string& DatabaseName, TComponent* AOwner);
  // One user less; at none with KeepConnection off, a component is closed and
  // a temporary database freed. nullptr does nothing.
  void CloseDatabase(TVarnelDatabase* Database);
  TVarnelDatabase* FindDatabase(const std::string& DatabaseName, TComponent* AOwner) const;
  // Names compare ignoring letter case; an unnamed component never matches,
  // an unnamed temporary database matches the empty name.
  TVarnelDatabase* FindDatabaseByName(const std::string& DatabaseName) const;
  // Handle of the first connected HandleShared database of that name; 0: none.
  int FindSharedHandle(const std::string& DatabaseName) const;
  void AddDatabase(TVarnelDatabase* Database);
  void RemoveDatabase(TVarnelDatabase* Database);

  // The engine session's table passwords (each cut to 255 characters), under
  // Lock (so an inactive session is started).
  void AddPassword(const std::string& Password);
  void RemovePassword(const std::string& Password);
  void RemoveAllPasswords();
  // The password request of cursors and statements: OnPassword when assigned,
  // else the password dialog. True: a password was added, look again.
  bool GetPassword();
  // GetPassword as the engine's callback. The session must outlive the
  // cursors and statements that hold it.
  TPasswordRequestEvent PasswordRequest() { return [this] { return GetPassword(); }; }

  // Raises "Cannot perform this operation on an active session." when active.
  void CheckInactive() const;

  // The auto-session of Owner's components, nullptr when none. A component
  // created on that owner binds to it in its constructor (databases; database
  // datasets take its SessionName); the session's Loaded and its automatic
  // naming rename every database and dataset of the owner.
  static TVarnelSession* FindAutoSession(TComponent* Owner);

 protected:
  void Loaded() override;

 public:
  void SetName(const std::string& NewName) override;

 private:
  friend class TVarnelSessionList;
  void StartSession(bool Value);
  void Start();
  void Stop();
  void MakeAutoSessionName();
  void UpdateAutoSessionNames();
  void ValidateAutoSession(TComponent* AOwner, bool AllSessions) const;
  void SetDefault() { default_ = true; }

  TFileSession* handle_ = nullptr;          // see Ownership
  std::vector<TVarnelDatabase*> databases_;  // not owned
  bool streamedActive_ = false;
  bool keepConnections_ = true;
  bool default_ = false;
  bool autoSessionName_ = false;
  bool updatingAutoSessionName_ = false;
  std::string sessionName_;
  int sessionNumber_ = -1;
  std::string privateDir_;
  int lockCount_ = 0;
};

// Holds a session's Lock for its lifetime.
class TVarnelSessionLock {
 public:
  explicit TVarnelSessionLock(TVarnelSession& session) : session_(session) { session_.Lock(); }
  ~TVarnelSessionLock() { session_.Unlock(); }
  TVarnelSessionLock(const TVarnelSessionLock&) = delete;
  TVarnelSessionLock& operator=(const TVarnelSessionLock&) = delete;

 private:
  TVarnelSession& session_;
};
