// TVarnelPasswordDialog: the dialog that asks for table passwords, as a
// model over a session's password list; a runner (classlib's
// password_dialog_model.h) shows it. What is added or removed stays in the
// session's engine session after the dialog is gone.
//
// Ownership: Session() is not owned and must outlive the dialog.
// Invariants:
//   1. Add and Remove are enabled exactly when the edit holds text.
//   2. OK is enabled when the edit holds text or a password was added here.
//   3. Remove all and Cancel are always enabled.
#pragma once

#include <optional>
#include <string>

#include "classlib/component.h"
#include "classlib/password_dialog_model.h"

class TVarnelSession;

class TVarnelPasswordDialog : public TComponent, public TPasswordDialogModel {
 public:
  explicit TVarnelPasswordDialog(TComponent* AOwner);

  TVarnelSession* Session() const { return session_; }
  void SetSession(TVarnelSession* Value) { session_ = Value; }
  bool PasswordAdded() const { return passwordAdded_; }

  const std::string& EditText() const override { return editText_; }
  void SetEditText(const std::string& Text) override;
  bool ControlEnabled(TPasswordDialogControl Control) const override;
  std::optional<TPasswordDialogControl> TakeFocusRequest() override;

  // The handlers that reach the session raise the class library's database
  // error when no session is set.
  void EditChange() override;
  void AddButtonClick() override;
  void RemoveButtonClick() override;
  void RemoveAllButtonClick() override;
  void OKButtonClick() override;

 private:
  TVarnelSession& CheckedSession() const;

  TVarnelSession* session_ = nullptr;  // see Ownership
  std::string editText_;
  bool passwordAdded_ = false;
  bool addEnabled_ = false;
  bool removeEnabled_ = false;
  bool okEnabled_ = false;
  std::optional<TPasswordDialogControl> focusRequest_;
};

// Shows a password dialog for ASession modally through the installed runner;
// True exactly when it closed with OK. No runner: False at once.
bool ShowPasswordDialog(TVarnelSession* ASession);
