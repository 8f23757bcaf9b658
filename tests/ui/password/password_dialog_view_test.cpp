// The password dialog's window: built to its form, showing the model's state
// after every handler, OK by Enter, Cancel by Escape, run through the
// interaction object.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "classlib/password_dialog_model.h"
#include "support/test_interaction.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/modal_result.h"
#include "ui/password/password_dialog_runner.h"
#include "ui/password/password_dialog_view.h"
#include "support/qt/gestures.h"

namespace {

using Control = TPasswordDialogControl;
using testing_support::PressKey;
using testing_support::TypeKeys;

// A model that keeps the dialog's enabled rules over a plain list of
// passwords and records the handlers run.
class ListModel : public TPasswordDialogModel {
 public:
  const std::string& EditText() const override { return text; }
  // Runs EditChange itself, so each caller leaves an "EditChange" entry in calls besides its own.
  // A view that sets the text needs no second call to the handler.
  void SetEditText(const std::string& Text) override {
    text = Text;
    EditChange();
  }
  bool ControlEnabled(Control c) const override {
    if (c == Control::AddButton || c == Control::RemoveButton) return !text.empty();
    // Once a password has been added, OK stays enabled with an empty edit. Typing "Zelvo" and
    // clicking Add empties text, which turns Add and Remove off, while added keeps OK on. Nothing
    // sets added back to false.
    if (c == Control::OKButton) return !text.empty() || added;
    return true;
  }
  // Hands a request over once: the value is copied before the reset, so a second call returns
  // nothing until a handler asks for focus again.
  std::optional<Control> TakeFocusRequest() override {
    auto f = focus;
    focus.reset();
    return f;
  }
  void EditChange() override { calls.push_back("EditChange"); }
  void AddButtonClick() override {
    calls.push_back("Add");
    passwords.push_back(text);
    added = true;
    // Has to follow the push_back above, or an empty string would be stored. Going through
    // SetEditText makes calls read "Add", then "EditChange".
    SetEditText({});
    focus = Control::Edit;
  }
  void RemoveButtonClick() override { calls.push_back("Remove"); }
  void RemoveAllButtonClick() override { calls.push_back("RemoveAll"); }
  void OKButtonClick() override {
    calls.push_back("OK");
    // Text still in the edit counts as a password when OK is pressed. After Add the text is empty,
    // so the same password is not stored twice.
    if (!text.empty()) passwords.push_back(text);
  }

  std::string text;
  bool added = false;
  std::optional<Control> focus;
  std::vector<std::string> passwords;
  std::vector<std::string> calls;
};

// A missing child is recorded as a failure but does not end the test, and null is returned. A
// caller that must stop there needs its own ASSERT, as the button loop below has.
template <class W>
W* Child(QDialog& dialog, const char* name) {
  auto* w = dialog.findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(PasswordDialogView, IsBuiltToItsForm) {
  ListModel model;
  PasswordDialogView view(model);
  EXPECT_EQ(view.objectName(), "VarnelPasswordDialog");
  EXPECT_EQ(view.windowTitle(), "Enter password");
  EXPECT_EQ(view.size(), QSize(273, 132));
  // The enabled column follows from a new ListModel: with no text and nothing added, Add, Remove
  // and OK are off, while the other two fall through to the rule's final true.
  const struct {
    const char* name;
    QRect geometry;
    const char* caption;
    bool enabled;
  } controls[] = {
      {"AddButton", {16, 46, 65, 25}, "&Add", false},
      {"RemoveButton", {88, 46, 65, 25}, "&Remove", false},
      {"RemoveAllButton", {160, 46, 81, 25}, "Re&move all", true},
      {"OKButton", {109, 98, 75, 25}, "&OK", false},
      {"CancelButton", {190, 98, 75, 25}, "Cancel", true},
  };
  for (const auto& c : controls) {
    auto* button = Child<QPushButton>(view, c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), c.geometry) << c.name;
    EXPECT_EQ(button->text(), c.caption);
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
  }
  auto* box = Child<QGroupBox>(view, "GroupBox1");
  EXPECT_EQ(box->geometry(), QRect(8, 8, 257, 81));
  EXPECT_EQ(box->title(), "Password");
  auto* edit = Child<QLineEdit>(view, "Edit");
  EXPECT_EQ(edit->parentWidget(), box);
  // Geometry is relative to the parent, here the group box at (8, 8), so the edit's corner lies at
  // (24, 26) in the dialog.
  EXPECT_EQ(edit->geometry(), QRect(16, 18, 225, 21));
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(Child<QPushButton>(view, "OKButton")->isDefault());
}

TEST(PasswordDialogView, ShowsTheModelsStateAfterEveryHandler) {
  ListModel model;
  PasswordDialogView view(model);
  view.show();
  auto* edit = Child<QLineEdit>(view, "Edit");
  auto* add = Child<QPushButton>(view, "AddButton");
  auto* ok = Child<QPushButton>(view, "OKButton");
  TypeKeys(edit, "z");
  EXPECT_EQ(model.text, "z");
  EXPECT_TRUE(add->isEnabled());
  EXPECT_TRUE(ok->isEnabled());
  // Empties the edit while added is still false, so OK goes off together with Add. After the Add
  // click further down the edit is empty too, but OK stays on.
  PressKey(edit, Qt::Key_Backspace);
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(ok->isEnabled());
  TypeKeys(edit, "Zelvo");
  add->click();
  EXPECT_EQ(model.passwords, std::vector<std::string>{"Zelvo"});
  EXPECT_EQ(edit->text(), "");  // cleared by the model
  EXPECT_FALSE(add->isEnabled());
  EXPECT_TRUE(ok->isEnabled());
}

TEST(PasswordDialogView, EnterAddsTheTypedPasswordAndClosesWithOk) {
  testing_support::TestInteraction ui;
  ListModel model;
  // The script is handed over before RunModal, because it has to act while the modal dialog is
  // open. The result it returns is what the runner's answer is built on.
  ui->ScriptDialog(
      [](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("Edit");
        TypeKeys(edit, "Zelvo");
        PressKey(edit, Qt::Key_Return);
        return dialog.result();
      },
      "VarnelPasswordDialog");
  QtPasswordDialogRunner runner;
  EXPECT_EQ(runner.RunModal(model), kPasswordDialogOk);
  // Add was never clicked, so this single entry can only come from the OK handler taking the typed
  // text.
  EXPECT_EQ(model.passwords, std::vector<std::string>{"Zelvo"});
  EXPECT_EQ(model.calls.back(), "OK");
}

TEST(PasswordDialogView, EnterDoesNothingWhileOkIsDisabled) {
  ListModel model;
  PasswordDialogView view(model);
  view.show();
  // Puts the result at a known value first, so that the check after the key press shows whether
  // Return ended the dialog.
  view.setResult(mrNone);
  PressKey(Child<QLineEdit>(view, "Edit"), Qt::Key_Return);
  EXPECT_EQ(view.result(), mrNone);
  // Neither "OK" nor "EditChange" may appear: Return must not reach the handler past the disabled
  // button, nor count as a change of the text.
  EXPECT_TRUE(model.calls.empty());
}

TEST(PasswordDialogView, CancelEscapeAndCloseAnswerCancelWithoutAdding) {
  const std::vector<std::function<void(QDialog&)>> ways = {
      [](QDialog& d) { d.findChild<QPushButton*>("CancelButton")->click(); },
      [](QDialog& d) { PressKey(d.findChild<QLineEdit*>("Edit"), Qt::Key_Escape); },
      [](QDialog& d) { d.close(); },
  };
  for (size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    // Interaction and model are made anew for each way of closing, so no script or password of one
    // round can influence the next.
    testing_support::TestInteraction ui;
    ListModel model;
    // With text present OK would be enabled and would store it, so the empty password list below
    // shows that closing did not run the OK handler.
    model.SetEditText("typed");
    ui->ScriptDialog([&](QDialog& dialog) {
      ways[i](dialog);
      return dialog.result();
    });
    QtPasswordDialogRunner runner;
    EXPECT_EQ(runner.RunModal(model), kPasswordDialogCancel);
    EXPECT_TRUE(model.passwords.empty());
  }
}

// A handler's error goes to the message guard's box and leaves the dialog open.
TEST(PasswordDialogView, AFailingHandlerIsReportedAndTheDialogStays) {
  // Only the OK handler is replaced. The enabled rules are inherited, so the test must type "x"
  // first: Qt ignores click() on a disabled button and nothing would be thrown.
  struct FailingModel : ListModel {
    void OKButtonClick() override { throw std::runtime_error("list is locked"); }
  } model;
  testing_support::TestInteraction ui;
  ScopedMessageGuard guard;
  PasswordDialogView view(model);
  view.show();
  view.setResult(mrNone);
  TypeKeys(Child<QLineEdit>(view, "Edit"), "x");
  Child<QPushButton>(view, "OKButton")->click();
  EXPECT_EQ(view.result(), mrNone);
  // Stops the test unless there is exactly one error, since the next line reads the first element.
  ASSERT_EQ(ui->CallsOf(ScriptedInteraction::CallKind::Error).size(), 1u);
  EXPECT_EQ(ui->CallsOf(ScriptedInteraction::CallKind::Error)[0].text, "list is locked");
}

}  // namespace
