// QtPasswordDialogRunner: shows the password dialog as a PasswordDialogView
// through the installed interaction object (so tests script it). The
// application installs one with SetPasswordDialogRunner.
#pragma once

#include "classlib/password_dialog_model.h"

class QtPasswordDialogRunner : public TPasswordDialogRunner {
 public:
  int RunModal(TPasswordDialogModel& Model) override;
};
