// The session password guard; the other guards are templates.
#include "engine/scope_guards.h"

#include "engine/file_session.h"

SessionPassword::SessionPassword(const std::string& password) {
  if (password.empty()) return;
  TFileSession* session = GetEngineSession();
  if (session->HasPassword(password)) return;
  session->AddPassword(password);
  session_ = session;
  password_ = password;
}

SessionPassword::~SessionPassword() {
  if (session_) session_->RemovePassword(password_);
}
