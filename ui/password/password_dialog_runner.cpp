/*
 * Runs a password view, built for this one call, through the current interaction object.
 */
#include "ui/password/password_dialog_runner.h"

#include "ui/interaction/interaction.h"
#include "ui/password/password_dialog_view.h"

int QtPasswordDialogRunner::RunModal(TPasswordDialogModel& Model) {
  PasswordDialogView view(Model);
  return CurrentInteraction().RunModal(view);
}
