/*
 * Connects one control with one dataset field through the link's callbacks. Field changes come in
 * through Load, user changes through UserChanged, which starts the edit if needed and marks the
 * link modified; Write then has the link update the field through Store. quiet_ keeps signals
 * raised by the binding's own loads from counting as user input.
 */
#include "ui/controls/field_binding.h"

#include <utility>

#include "ui/guard/message_guard.h"

namespace {

// Sets flag for the life of the scope.
class Raised {
 public:
  explicit Raised(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  // Restores the earlier value, not false: a Load inside UserChanged's Edit must leave quiet_
  // raised.
  ~Raised() { flag_ = saved_; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

FieldBinding::FieldBinding(QWidget& control, Parts parts) : control_(control), parts_(std::move(parts)) {
  link_.OnDataChange = [this] { Load(); };
  link_.OnActiveChange = [this] { UpdateReadOnly(); };
  link_.OnEditingChange = [this] { UpdateReadOnly(); };
  link_.OnUpdateData = [this] { parts_.Store(); };
}

void FieldBinding::Bind(TDataSource* Source, const std::string& Field) {
  link_.SetFieldName(Field);
  link_.SetDataSource(Source);
  Load();
}

void FieldBinding::SetReadOnly(bool Value) {
  link_.SetReadOnly(Value);
  UpdateReadOnly();
}

void FieldBinding::UserChanged(const std::function<void()>& PutBack) {
  if (quiet_) return;
  refused_ = false;
  if (!link_.FieldEditing()) {
    bool editing = false;
    {
      Raised quiet(quiet_);
      RunGuarded(nullptr, [&] { editing = link_.Edit(); });
    }
    if (!editing) {
      Reload();
      return;
    }
    // The reload during Edit has overwritten the input; quiet again, since PutBack can raise the
    // same control signals.
    Raised quiet(quiet_);
    PutBack();
  }
  link_.Modified();
}

bool FieldBinding::Write() {
  if (!link_.IsModified()) return true;
  // The message is shown before the focus comes back, as the guard shows it.
  const bool written = RunGuarded(nullptr, [&] { link_.UpdateRecord(); });
  // Set after the update, since a Load during it would clear refused_.
  refused_ = !written;
  if (!written) control_.setFocus(Qt::OtherFocusReason);
  return written;
}

void FieldBinding::FocusLost(Qt::FocusReason Reason) {
  if (Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason) return;
  Write();
}

void FieldBinding::Reload() { link_.Reset(); }

void FieldBinding::Load() {
  {
    Raised quiet(quiet_);
    refused_ = false;
    RunGuarded(nullptr, [&] { parts_.Load(); });
  }
  UpdateReadOnly();
}

void FieldBinding::UpdateReadOnly() {
  // Empty for controls that pass no such part, like the check box, which asks CanModify itself.
  if (parts_.SetReadOnly) parts_.SetReadOnly(!link_.CanModify());
}
