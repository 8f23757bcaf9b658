// The password dialog as the non-visual side sees it: a model (the edit's
// text, which controls are enabled, where the focus goes, the five handlers)
// and a replaceable runner that shows it modally. The visual layer installs
// a runner; without one nothing is shown and no one waits.
#pragma once

#include <optional>
#include <string>

enum class TPasswordDialogControl { Edit, AddButton, RemoveButton, RemoveAllButton, OKButton, CancelButton };

// Modal results of a run.
inline constexpr int kPasswordDialogOk = 1;
inline constexpr int kPasswordDialogCancel = 2;

class TPasswordDialogModel {
 public:
  virtual ~TPasswordDialogModel();

  // The edit's text (Windows-1252).
  virtual const std::string& EditText() const = 0;
  // The user changed the edit: stores Text and runs EditChange.
  virtual void SetEditText(const std::string& Text) = 0;
  virtual bool ControlEnabled(TPasswordDialogControl Control) const = 0;
  // The control a handler sent the focus to since the last call, once.
  virtual std::optional<TPasswordDialogControl> TakeFocusRequest() = 0;

  // The handlers the controls are bound to. OKButtonClick runs before the
  // view closes with kPasswordDialogOk; Cancel has no handler.
  virtual void EditChange() = 0;
  virtual void AddButtonClick() = 0;
  virtual void RemoveButtonClick() = 0;
  virtual void RemoveAllButtonClick() = 0;
  virtual void OKButtonClick() = 0;
};

class TPasswordDialogRunner {
 public:
  virtual ~TPasswordDialogRunner();
  // Shows a dialog over Model modally; returns its modal result. After every
  // handler the view shows the model's state again.
  virtual int RunModal(TPasswordDialogModel& Model) = 0;
};

// The installed runner (not owned; it must outlive its installation);
// nullptr: none.
TPasswordDialogRunner* PasswordDialogRunner();
void SetPasswordDialogRunner(TPasswordDialogRunner* Runner);

// Installs a runner for its lifetime and puts back the one before.
class TScopedPasswordDialogRunner {
 public:
  explicit TScopedPasswordDialogRunner(TPasswordDialogRunner* Runner)
      : previous_(PasswordDialogRunner()) {
    SetPasswordDialogRunner(Runner);
  }
  ~TScopedPasswordDialogRunner() { SetPasswordDialogRunner(previous_); }
  TScopedPasswordDialogRunner(const TScopedPasswordDialogRunner&) = delete;
  TScopedPasswordDialogRunner& operator=(const TScopedPasswordDialogRunner&) = delete;

 private:
  TPasswordDialogRunner* previous_;  // not owned
};
