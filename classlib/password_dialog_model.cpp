/*
 * Keeps the current runner in one file-local pointer that the getter and setter share, null until
 * a runner is set.
 */
#include "classlib/password_dialog_model.h"

namespace {
TPasswordDialogRunner* installedRunner = nullptr;  // not owned
}  // namespace

TPasswordDialogModel::~TPasswordDialogModel() = default;
TPasswordDialogRunner::~TPasswordDialogRunner() = default;

TPasswordDialogRunner* PasswordDialogRunner() { return installedRunner; }
void SetPasswordDialogRunner(TPasswordDialogRunner* Runner) { installedRunner = Runner; }
