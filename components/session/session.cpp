/*
 * Starts and stops engine sessions, keeps the databases that belong to each and hands out their
 * passwords. Engine calls go through Lock, which enters the one engine lock shared by the sessions
 * and makes this session current, starting it if needed. Datasets reach a database through
 * OpenDatabase, which finds or makes it and counts a user, and give it back through CloseDatabase.
 * A non-default session starts the default one before itself, and when it stops it makes the
 * default session's handle current again. An automatic session name is pushed to the databases and
 * datasets of the same owner.
 */
#include "components/session/session.h"

#include <algorithm>
#include <exception>

#include "classlib/database_error.h"
#include "components/messages/component_messages.h"
#include "components/password/password_dialog.h"
#include "components/session/database.h"
#include "components/session/database_user.h"
#include "components/session/pointer_list.h"
#include "components/session/session_list.h"
#include "components/session/session_unit.h"
#include "engine/file_session.h"
#include "engine/scope_guards.h"
#include "platform/win1252.h"

namespace {

constexpr size_t kMaxPasswordLength = 255;

// Adding and removing cut alike, so a 300-character password is stored as its first 255 and the
// same long text still removes it.
std::string CutPassword(const std::string& password) {
  return password.substr(0, std::min(password.size(), kMaxPasswordLength));
}

}  // namespace

TVarnelSession::TVarnelSession(TComponent* AOwner) : TComponent(AOwner) {
  // Comes before the session is listed: a refused constructor leaves no entry behind in
  // Sessions().
  ValidateAutoSession(AOwner, false);
  Sessions().AddSession(this);
}

TVarnelSession::~TVarnelSession() {
  Destroying();
  // The stop below still frees what a failed one left.
  Quietly([this] { if (Active()) StartSession(false); });
  // Temporary databases are owned components, and their destructors take them out of databases_,
  // so they go while that list is intact.
  DestroyComponents();
  // The remaining databases live on under other owners and must not keep a pointer to this
  // session.
  for (TVarnelDatabase* db : databases_) db->DetachSession();
  databases_.clear();
  if (DataAccessComponentsStarted()) Sessions().RemoveSession(this);
}

// --- Properties ---------------------------------------------------------------

void TVarnelSession::SetActive(bool Value) {
  if (ComponentState().Contains(csLoading)) {
    streamedActive_ = Value;
    return;
  }
  if (Value != Active()) StartSession(Value);
}

void TVarnelSession::SetAutoSessionName(bool Value) {
  if (Value == autoSessionName_) return;
  if (Value) {
    CheckInactive();
    ValidateAutoSession(Owner(), true);
    sessionNumber_ = -1;
    sessionNumber_ = Sessions().TakeSessionNumber();
    MakeAutoSessionName();
  } else if (sessionNumber_ >= 0) {
    // The number goes back for reuse and -1 marks that none is held; the session name itself stays
    // as it was.
    Sessions().ReleaseSessionNumber(sessionNumber_);
    sessionNumber_ = -1;
  }
  autoSessionName_ = Value;
}

std::string TVarnelSession::PrivateDir() {
  // While the component is being written, the stored setting is given instead of the engine's
  // current directory.
  if (Active() && !ComponentState().Contains(csWriting)) {
    TVarnelSessionLock lock(*this);
    return GetPrivateDirectory();
  }
  return privateDir_;
}

void TVarnelSession::SetPrivateDir(const std::string& Value) {
  if (Active()) {
    TVarnelSessionLock lock(*this);
    SetPrivateDirectory(Value);
  }
  // Stored last, so a directory the engine refuses does not replace the former setting.
  privateDir_ = Value;
}

void TVarnelSession::SetSessionName(const std::string& Value) {
  // An automatic name can only be changed by MakeAutoSessionName, which raises the flag around its
  // call.
  if (autoSessionName_ && !updatingAutoSessionName_) DatabaseError(dbbase::SAutoSessionActive);
  CheckInactive();
  if (!Value.empty()) {
    TVarnelSession* other = Sessions().FindSession(Value);
    if (other != nullptr && other != this) DatabaseErrorFmt(dbbase::SDuplicateSessionName, {Value});
  }
  sessionName_ = Value;
}

void TVarnelSession::SetName(const std::string& NewName) {
  TComponent::SetName(NewName);
  if (autoSessionName_) MakeAutoSessionName();
}

// --- Loading and notifications ----------------------------------------------------

void TVarnelSession::Loaded() {
  TComponent::Loaded();
  if (autoSessionName_) UpdateAutoSessionNames();
  if (streamedActive_) SetActive(true);
}

TVarnelSession* TVarnelSession::FindAutoSession(TComponent* Owner) {
  if (Owner == nullptr) return nullptr;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* s = dynamic_cast<TVarnelSession*>(Owner->Components(i));
    if (s != nullptr && s->AutoSessionName()) return s;
  }
  return nullptr;
}

// --- Automatic names -------------------------------------------------------------

void TVarnelSession::MakeAutoSessionName() {
  updatingAutoSessionName_ = true;
  try {
    // The number is counted from 0 but shown from 1: a component named "Main" with number 0
    // becomes "Main_1".
    SetSessionName(Name() + "_" + std::to_string(sessionNumber_ + 1));
  } catch (...) {
    // Left set, the flag would let later callers rename an automatic session by hand.
    updatingAutoSessionName_ = false;
    throw;
  }
  updatingAutoSessionName_ = false;
  UpdateAutoSessionNames();
}

void TVarnelSession::UpdateAutoSessionNames() {
  TComponent* owner = Owner();
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (auto* user = dynamic_cast<TVarnelDatabaseUser*>(c)) {
      if (!AnsiSameText(user->SessionName(), sessionName_)) user->SetSessionName(sessionName_);
    } else if (auto* db = dynamic_cast<TVarnelDatabase*>(c)) {
      // The comparison is needed because the database's setter raises on an open database even
      // when the name is unchanged.
      if (!AnsiSameText(db->SessionName(), sessionName_)) db->SetSessionName(sessionName_);
    }
  }
}

void TVarnelSession::ValidateAutoSession(TComponent* AOwner, bool AllSessions) const {
  if (AOwner == nullptr) return;
  for (int i = 0; i < AOwner->ComponentCount(); ++i) {
    TComponent* c = AOwner->Components(i);
    if (c == this) continue;
    auto* other = dynamic_cast<TVarnelSession*>(c);
    if (other == nullptr) continue;
    // Turning automatic naming on demands that the owner hold no other session at all; a plain new
    // session is refused only beside an automatic one.
    if (AllSessions) DatabaseError(dbbase::SAutoSessionExclusive);
    if (other->AutoSessionName()) DatabaseError(dbbase::SAutoSessionExists);
  }
}

// --- Start and stop ------------------------------------------------------------------

void TVarnelSession::StartSession(bool Value) {
  // Held for the whole start or stop. Starting the default session from Start enters the same
  // section again on this thread, so it has to be re-entrant.
  platform::CriticalSectionGuard guard(Sessions().EngineLock());
  if (Value)
    Start();
  else
    Stop();
}

void TVarnelSession::Start() {
  // Runs before the name is checked, so a handler can still supply the name.
  if (OnStartup) OnStartup(this);
  if (sessionName_.empty()) DatabaseError(dbbase::SSessionNameMissing);
  TVarnelSession* defaultSession = ::Session();
  // The default session initializes the engine, which must be done before another session creates
  // its file session.
  if (defaultSession != this && defaultSession != nullptr) defaultSession->SetActive(true);
  if (default_) {
    InitializeEngine();
    handle_ = GetEngineSession();
  } else {
    CreateFileSession(handle_);
  }
  // Whatever fails from here leaves the session inactive.
  QuietClose stop([this] { Stop(); });
  if (!privateDir_.empty()) SetPrivateDir(privateDir_);
  stop.Dismiss();
}

void TVarnelSession::Stop() {
  std::exception_ptr first;
  // The databases below are closed with this session as the engine's current one.
  SetEngineSession(handle_);
  for (size_t i = databases_.size(); i-- > 0;) {
    // Counting down by index copes with a shrinking list: if freeing entry 2 of 3 also removes
    // another, one entry remains, index 1 is skipped and index 0 is still handled.
    if (i >= databases_.size()) continue;  // a freed database took others along
    TVarnelDatabase* db = databases_[i];
    try {
      if (db->Temporary())
        delete db;
      else
        db->Close();
    } catch (...) {
      // Only the first error is kept, and it is raised at the very end, so a failing database does
      // not prevent the others from closing or the engine session from being released.
      if (!first) first = std::current_exception();
    }
  }
  TFileSession* handle = handle_;
  // Cleared before the release, so nothing reached from there finds a handle that is being freed.
  handle_ = nullptr;
  if (default_) {
    ShutdownEngine();
  } else {
    FreeFileSession(handle);
    TVarnelSession* defaultSession = ::Session();
    SetEngineSession(defaultSession != nullptr ? defaultSession->Handle() : nullptr);
  }
  if (first) std::rethrow_exception(first);
}

// --- Lock and current session ------------------------------------------------------

void TVarnelSession::Lock() {
  if (lockCount_ > 0) {
    ++lockCount_;
    return;
  }
  platform::CriticalSection& section = Sessions().EngineLock();
  section.Enter();
  // Counted before MakeCurrent, because starting the session can call Lock again; that nested call
  // then only raises the count. On failure both the count and the section are given back.
  ++lockCount_;
  try {
    MakeCurrent();
  } catch (...) {
    --lockCount_;
    section.Leave();
    throw;
  }
}

void TVarnelSession::Unlock() {
  // An Unlock without a Lock is ignored. After two nested Locks the count goes from 2 to 1 to 0,
  // and the section is left only at 0.
  if (lockCount_ <= 0) return;
  if (--lockCount_ == 0) Sessions().EngineLock().Leave();
}

void TVarnelSession::MakeCurrent() {
  // A session started here becomes current too, not only at the next call.
  if (handle_ == nullptr) SetActive(true);
  // Tested again because SetActive during loading only remembers the request and leaves no handle.
  if (handle_ != nullptr) SetEngineSession(handle_);
}

void TVarnelSession::CheckInactive() const {
  if (Active()) DatabaseError(dbbase::SSessionActive);
}

// --- Databases --------------------------------------------------------------------------

TVarnelDatabase* TVarnelSession::OpenDatabase(const std::string& DatabaseName, TComponent* AOwner) {
  MakeCurrent();
  TVarnelDatabase* db = FindDatabase(DatabaseName, AOwner);
  TVarnelDatabase* made = nullptr;
  try {
    if (db == nullptr) {
      made = new TVarnelDatabase(this);
      // Must come before the name is set, since a path name is accepted only for a temporary
      // database.
      made->SetTemporary(true);
      made->SetDatabaseName(DatabaseName);
      made->SetKeepConnection(keepConnections_);
      db = made;
    }
    db->Open();
  } catch (...) {
    // Frees only a database made by this call; one that was found stays, and delete on null does
    // nothing.
    delete made;
    throw;
  }
  // Counted only after a successful open, so each OpenDatabase that returns is matched by one
  // CloseDatabase.
  db->AddRef();
  return db;
}

void TVarnelSession::CloseDatabase(TVarnelDatabase* Database) {
  if (Database == nullptr) return;
  Database->Release();
  if (Database->RefCount() != 0 || Database->KeepConnection()) return;
  // A temporary database is freed with its last user, unless its own destructor is what is
  // disconnecting that user; deleting it then would free it twice.
  if (!Database->Temporary())
    Database->Close();
  else if (!Database->ComponentState().Contains(csDestroying))
    delete Database;
}

TVarnelDatabase* TVarnelSession::FindDatabase(const std::string& DatabaseName,
                                              TComponent* AOwner) const {
  if (AOwner != nullptr) {
    // A shared database of the caller's own owner wins over an earlier namesake in the list.
    for (TVarnelDatabase* db : databases_)
      if (db->Owner() == AOwner && db->HandleShared() && AnsiSameText(db->DatabaseName(), DatabaseName))
        return db;
  }
  return FindDatabaseByName(DatabaseName);
}

TVarnelDatabase* TVarnelSession::FindDatabaseByName(const std::string& DatabaseName) const {
  // Unnamed ordinary databases are passed over, so a search for an empty name does not pick one of
  // them.
  for (TVarnelDatabase* db : databases_)
    if ((!db->DatabaseName().empty() || db->Temporary()) &&
        AnsiSameText(db->DatabaseName(), DatabaseName))
      return db;
  return nullptr;
}

int TVarnelSession::FindSharedHandle(const std::string& DatabaseName) const {
  for (TVarnelDatabase* db : databases_)
    if (db->Connected() && db->HandleShared() && AnsiSameText(db->DatabaseName(), DatabaseName))
      return db->Handle();
  return 0;
}

void TVarnelSession::AddDatabase(TVarnelDatabase* Database) { AppendOnce(databases_, Database); }

void TVarnelSession::RemoveDatabase(TVarnelDatabase* Database) { RemoveItem(databases_, Database); }

// --- Passwords ---------------------------------------------------------------------------

void TVarnelSession::AddPassword(const std::string& Password) {
  TVarnelSessionLock lock(*this);
  handle_->AddPassword(CutPassword(Password));
}

void TVarnelSession::RemovePassword(const std::string& Password) {
  TVarnelSessionLock lock(*this);
  handle_->RemovePassword(CutPassword(Password));
}

void TVarnelSession::RemoveAllPasswords() {
  TVarnelSessionLock lock(*this);
  handle_->RemoveAllPasswords();
}

bool TVarnelSession::GetPassword() {
  if (OnPassword) {
    // Starts as false, so a handler that leaves it alone counts as giving up. The dialog appears
    // only when no handler is set.
    bool Continue = false;
    OnPassword(this, Continue);
    return Continue;
  }
  return ShowPasswordDialog(this);
}
