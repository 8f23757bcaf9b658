/*
 * Holds the state behind a password dialog: the edit text, the button flags and a pending focus
 * request. A text change recomputes the flags through EditChange, and the button handlers act on
 * the session, which must be set beforehand. ShowPasswordDialog creates the dialog, gives it the
 * session and leaves the display to the installed runner.
 */
#include "components/password/password_dialog.h"

#include <memory>

#include "classlib/application.h"
#include "classlib/database_error.h"
#include "components/session/session.h"

TVarnelPasswordDialog::TVarnelPasswordDialog(TComponent* AOwner) : TComponent(AOwner) {
  SetName("VarnelPasswordDialog");
}

void TVarnelPasswordDialog::SetEditText(const std::string& Text) {
  editText_ = Text;
  EditChange();
}

bool TVarnelPasswordDialog::ControlEnabled(TPasswordDialogControl Control) const {
  switch (Control) {
    case TPasswordDialogControl::AddButton:
      return addEnabled_;
    case TPasswordDialogControl::RemoveButton:
      return removeEnabled_;
    case TPasswordDialogControl::OKButton:
      return okEnabled_;
    case TPasswordDialogControl::Edit:
    case TPasswordDialogControl::RemoveAllButton:
    case TPasswordDialogControl::CancelButton:
      return true;
  }
  return true;
}

// Hands a request over once; a second call returns nothing until a handler asks for focus again.
std::optional<TPasswordDialogControl> TVarnelPasswordDialog::TakeFocusRequest() {
  std::optional<TPasswordDialogControl> request = focusRequest_;
  focusRequest_.reset();
  return request;
}

void TVarnelPasswordDialog::EditChange() {
  const bool hasText = !editText_.empty();
  addEnabled_ = hasText;
  removeEnabled_ = hasText;
  okEnabled_ = hasText || passwordAdded_;
}

void TVarnelPasswordDialog::AddButtonClick() {
  // Comes first, so if the session raises, the typed text and the flags are unchanged.
  CheckedSession().AddPassword(editText_);
  // Set before SetEditText, whose EditChange reads it; the other way round, OK would be disabled
  // once the edit is emptied.
  passwordAdded_ = true;
  SetEditText({});
  focusRequest_ = TPasswordDialogControl::Edit;
}

void TVarnelPasswordDialog::RemoveButtonClick() {
  CheckedSession().RemovePassword(editText_);
  SetEditText({});
  focusRequest_ = TPasswordDialogControl::Edit;
}

void TVarnelPasswordDialog::RemoveAllButtonClick() {
  CheckedSession().RemoveAllPasswords();
  focusRequest_ = TPasswordDialogControl::Edit;
}

void TVarnelPasswordDialog::OKButtonClick() { CheckedSession().AddPassword(editText_); }

TVarnelSession& TVarnelPasswordDialog::CheckedSession() const {
  if (session_ == nullptr) DatabaseError("The password dialog has no session");
  return *session_;
}

bool ShowPasswordDialog(TVarnelSession* ASession) {
  TPasswordDialogRunner* runner = PasswordDialogRunner();
  if (runner == nullptr) return false;
  // The application is the owner, yet the unique_ptr destroys the dialog on return, also when
  // RunModal raises.
  auto dialog = std::make_unique<TVarnelPasswordDialog>(&Application());
  dialog->SetSession(ASession);
  return runner->RunModal(*dialog) == kPasswordDialogOk;
}
