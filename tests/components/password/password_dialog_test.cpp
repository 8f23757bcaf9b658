// The password dialog's model: enabled rules, the handlers on the session's
// password list, and ShowPasswordDialog.
#include <functional>

#include "classlib/application.h"
#include "components/password/password_dialog.h"
#include "support/components_fixture.h"
#include "engine/file_session.h"

namespace {

using Control = TPasswordDialogControl;

// Gives each test a dialog model without an owner, joined to the fixture's session. The tests set
// the edit text and call the button handlers directly, with no window.
class PasswordDialogTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    dialog_.SetSession(Session());
  }
  // Add, Remove and OK, in that order.
  std::vector<bool> Enabled() const {
    return {dialog_.ControlEnabled(Control::AddButton), dialog_.ControlEnabled(Control::RemoveButton),
            dialog_.ControlEnabled(Control::OKButton)};
  }
  // Asks the engine session behind the component, so it sees the list that the handlers really
  // change.
  bool Listed(const std::string& password) { return Session()->Handle()->HasPassword(password); }

  TVarnelPasswordDialog dialog_{nullptr};
};

TEST_F(PasswordDialogTest, EnabledRulesFollowTheTextAndEarlierAdds) {
  using V = std::vector<bool>;
  EXPECT_EQ(Enabled(), (V{false, false, false}));
  // RemoveAll does not depend on the edit text, so it is enabled while the other three are not.
  EXPECT_TRUE(dialog_.ControlEnabled(Control::RemoveAllButton));
  dialog_.SetEditText("Z");
  EXPECT_EQ(Enabled(), (V{true, true, true}));
  dialog_.SetEditText("");
  EXPECT_EQ(Enabled(), (V{false, false, false}));
  dialog_.SetEditText("Zelvo");
  dialog_.AddButtonClick();
  EXPECT_EQ(Enabled(), (V{false, false, true}));  // the edit is empty again, OK stays
  dialog_.SetEditText("x");
  dialog_.SetEditText("");
  // Once a password was added, emptying the edit again no longer disables OK. Before the first
  // add, the same step did.
  EXPECT_EQ(Enabled(), (V{false, false, true}));
}

TEST_F(PasswordDialogTest, AddListsTheTextEmptiesTheEditAndFocusesIt) {
  dialog_.SetEditText("Zelvo");
  dialog_.AddButtonClick();
  EXPECT_TRUE(Listed("Zelvo"));
  EXPECT_TRUE(dialog_.PasswordAdded());
  EXPECT_EQ(dialog_.EditText(), "");
  EXPECT_EQ(dialog_.TakeFocusRequest(), Control::Edit);
  // Taking the focus request also clears it, so a second call finds none.
  EXPECT_EQ(dialog_.TakeFocusRequest(), std::nullopt);
}

TEST_F(PasswordDialogTest, RemoveTakesOutOnlyTheGivenText) {
  Session()->AddPassword("Zelvo");
  dialog_.SetEditText("Unknown");
  // Removing a text that is not listed raises nothing and still empties the edit.
  dialog_.RemoveButtonClick();
  EXPECT_TRUE(Listed("Zelvo"));
  EXPECT_EQ(dialog_.EditText(), "");
  dialog_.SetEditText("Zelvo");
  dialog_.RemoveButtonClick();
  EXPECT_FALSE(Listed("Zelvo"));
  // PasswordAdded follows the dialog's own Add button: neither the session's AddPassword nor a
  // removal sets it.
  EXPECT_FALSE(dialog_.PasswordAdded());
}

TEST_F(PasswordDialogTest, RemoveAllEmptiesTheListAndKeepsTheText) {
  Session()->AddPassword("a");
  Session()->AddPassword("b");
  dialog_.SetEditText("c");
  dialog_.RemoveAllButtonClick();
  EXPECT_EQ(Session()->Handle()->Passwords().Count(), 0u);
  // Unlike Add and Remove, RemoveAll does not use the edit text and leaves it in place.
  EXPECT_EQ(dialog_.EditText(), "c");
  EXPECT_EQ(dialog_.TakeFocusRequest(), Control::Edit);
}

TEST_F(PasswordDialogTest, OkAddsTheTypedText) {
  dialog_.SetEditText("Zelvo");
  // OK adds the typed text by itself; no click on Add is needed before it.
  dialog_.OKButtonClick();
  EXPECT_TRUE(Listed("Zelvo"));
}

TEST_F(PasswordDialogTest, HandlersWithoutSessionRaise) {
  TVarnelPasswordDialog orphan(nullptr);
  // Setting the text works without a session. Only the handler needs one, and its failure must
  // leave PasswordAdded false.
  orphan.SetEditText("x");
  EXPECT_THROW(orphan.AddButtonClick(), EDatabaseError);
  EXPECT_FALSE(orphan.PasswordAdded());
}

// A runner that runs script on the model and returns its result.
class ScriptRunner : public TPasswordDialogRunner {
 public:
  explicit ScriptRunner(std::function<int(TPasswordDialogModel&)> script) : script_(std::move(script)) {}
  int RunModal(TPasswordDialogModel& Model) override { return script_(Model); }

 private:
  std::function<int(TPasswordDialogModel&)> script_;
};

TEST_F(PasswordDialogTest, CancelAfterAddAnswersFalseAndKeepsThePassword) {
  // The count before the run is the base: one more inside the script, and the same number again
  // once the dialog is freed.
  const int owned = Application().ComponentCount();
  ScriptRunner runner([&](TPasswordDialogModel& m) {
    EXPECT_EQ(Application().ComponentCount(), owned + 1);  // owned by the application
    m.SetEditText("Zelvo");
    // Add changes the session's list at once, so the Cancel result below cannot take the password
    // back.
    m.AddButtonClick();
    return kPasswordDialogCancel;
  });
  // Declared after runner, so it is destroyed first and the pointer it was given stays valid for
  // its whole life.
  TScopedPasswordDialogRunner installed(&runner);
  EXPECT_FALSE(ShowPasswordDialog(Session()));
  EXPECT_TRUE(Listed("Zelvo"));
  EXPECT_EQ(Application().ComponentCount(), owned);  // freed
}

TEST_F(PasswordDialogTest, TheDialogIsFreedWhenItsRunFails) {
  const int owned = Application().ComponentCount();
  // The return type must be spelled out: a lambda that only throws would return void and not fit
  // the runner's int function.
  ScriptRunner runner([](TPasswordDialogModel&) -> int { throw EDatabaseError("no screen"); });
  TScopedPasswordDialogRunner installed(&runner);
  EXPECT_THROW(ShowPasswordDialog(Session()), EDatabaseError);
  // The count must be back even though the exception left ShowPasswordDialog early.
  EXPECT_EQ(Application().ComponentCount(), owned);
}

}  // namespace
