/*
 * Keeps a fixed-size password window in step with its model, which holds the text, the enabled
 * states and the wanted focus. User actions go through Run, which calls the model under the guard
 * and then copies the model's state back into the controls. The window itself decides only how it
 * closes: OK after a successful model call, everything else through reject. The constructor builds
 * the controls first, because connecting and showing the model both use the stored pointers.
 */
#include "ui/password/password_dialog_view.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "classlib/password_dialog_model.h"
#include "platform/win1252.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/modal_result.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/named.h"
#include "ui/widgets/window_placement.h"

namespace {

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int x, int y,
                        int width, int height) {
  auto* button = Placed(new QPushButton(caption, parent), name, x, y, width, height);
  // Push buttons in a QDialog are auto-default, so a focused one would take Enter away from OK.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

PasswordDialogView::PasswordDialogView(TPasswordDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setObjectName("VarnelPasswordDialog");
  setWindowTitle("Enter password");
  setFont(DefaultFormFont());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BuildPasswordBox();
  BuildButtons();
  setFixedSize(273, 132);
  PlaceCentred(this, 273, 132);
  Connect();
  ShowModel();
  // Comes after ShowModel, so the edit line starts with the focus even if the model asked for
  // another control.
  edit_->setFocus();
}

QGroupBox* PasswordDialogView::BuildPasswordBox() {
  auto* box = Placed(new QGroupBox("Password", this), "GroupBox1", 8, 8, 257, 81);
  edit_ = Placed(new QLineEdit(box), "Edit", 16, 18, 225, 21);
  edit_->setEchoMode(QLineEdit::Password);
  edit_->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");  // '*'
  add_ = MakeButton(box, "AddButton", "&Add", 16, 46, 65, 25);
  remove_ = MakeButton(box, "RemoveButton", "&Remove", 88, 46, 65, 25);
  remove_all_ = MakeButton(box, "RemoveAllButton", "Re&move all", 160, 46, 81, 25);
  return box;
}

// Needs BuildPasswordBox to have run, since the tab chain starts at the controls made there. It
// goes from the edit line through the three list buttons to OK and Cancel.
void PasswordDialogView::BuildButtons() {
  ok_ = MakeButton(this, "OKButton", "&OK", 109, 98, 75, 25);
  ok_->setDefault(true);
  cancel_ = MakeButton(this, "CancelButton", "Cancel", 190, 98, 75, 25);
  setTabOrder(edit_, add_);
  setTabOrder(add_, remove_);
  setTabOrder(remove_, remove_all_);
  setTabOrder(remove_all_, ok_);
  setTabOrder(ok_, cancel_);
}

void PasswordDialogView::Connect() {
  // textEdited reports only the user's typing, so text that ShowModel writes does not come back to
  // the model as an edit.
  connect(edit_, &QLineEdit::textEdited, this, &PasswordDialogView::OnEdited);
  connect(add_, &QPushButton::clicked, this, &PasswordDialogView::OnAdd);
  connect(remove_, &QPushButton::clicked, this, &PasswordDialogView::OnRemove);
  connect(remove_all_, &QPushButton::clicked, this, &PasswordDialogView::OnRemoveAll);
  connect(ok_, &QPushButton::clicked, this, &PasswordDialogView::OnOk);
  connect(cancel_, &QPushButton::clicked, this, &PasswordDialogView::reject);
}

// Overridden because QDialog would close with its own Rejected code instead of mrCancel. Escape
// and the close box arrive here as well as the Cancel button.
void PasswordDialogView::reject() { done(mrCancel); }

bool PasswordDialogView::Run(const std::function<void()>& handler) {
  const bool ran = RunGuarded(nullptr, handler);
  // Also done after a failed handler, which may have changed part of the model before it threw.
  ShowModel();
  return ran;
}

void PasswordDialogView::ShowModel() {
  const QString text = QString::fromStdString(Win1252ToUtf8(model_.EditText()));
  // Setting the text moves the cursor to the end, so equal text is left alone; otherwise typing in
  // the middle of the password would lose its place at each key.
  if (edit_->text() != text) edit_->setText(text);  // setText does not emit textEdited
  add_->setEnabled(model_.ControlEnabled(TPasswordDialogControl::AddButton));
  remove_->setEnabled(model_.ControlEnabled(TPasswordDialogControl::RemoveButton));
  remove_all_->setEnabled(model_.ControlEnabled(TPasswordDialogControl::RemoveAllButton));
  ok_->setEnabled(model_.ControlEnabled(TPasswordDialogControl::OKButton));
  cancel_->setEnabled(model_.ControlEnabled(TPasswordDialogControl::CancelButton));
  // Handled after the enabled states, because a disabled control does not accept the focus.
  if (auto focus = model_.TakeFocusRequest()) {
    switch (*focus) {
      case TPasswordDialogControl::Edit: edit_->setFocus(); break;
      case TPasswordDialogControl::AddButton: add_->setFocus(); break;
      case TPasswordDialogControl::RemoveButton: remove_->setFocus(); break;
      case TPasswordDialogControl::RemoveAllButton: remove_all_->setFocus(); break;
      case TPasswordDialogControl::OKButton: ok_->setFocus(); break;
      case TPasswordDialogControl::CancelButton: cancel_->setFocus(); break;
    }
  }
}

void PasswordDialogView::OnEdited(const QString& text) {
  Run([&] { model_.SetEditText(Utf8ToWin1252(text.toStdString())); });
}

void PasswordDialogView::OnAdd() {
  Run([&] { model_.AddButtonClick(); });
}

void PasswordDialogView::OnRemove() {
  Run([&] { model_.RemoveButtonClick(); });
}

void PasswordDialogView::OnRemoveAll() {
  Run([&] { model_.RemoveAllButtonClick(); });
}

void PasswordDialogView::OnOk() {
  // A failed OK leaves the window open for another try.
  if (Run([&] { model_.OKButtonClick(); })) done(mrOk);
}
