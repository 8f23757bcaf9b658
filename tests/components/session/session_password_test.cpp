// The session's table passwords and its password request, as an encrypted
// table's cursor uses it.
#include <string>

#include "classlib/password_dialog_model.h"
#include "components/messages/varnel_engine_error.h"
#include "support/components_fixture.h"
#include "components/session/session_tables.h"
#include "engine/file_session.h"
#include "support/temp_dir.h"

namespace {

// Opens an encrypted table directly through the engine and follows the request for its password.
// The open calls the session's PasswordRequest, which turns to OnPassword or, with no handler
// assigned, to the installed dialog runner. Whoever answers adds the password to the session's
// list, and the open then finds it there. Each test sets up one way of answering and reads the
// outcome from OpenCode.
class SessionPasswordTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    Session()->SetActive(true);
    CreateIdTable(dir_.Path("secret.DAT"), "Zelvo");
    // The table was just created with this password. The list is emptied so that an open has to
    // ask for it.
    GetEngineSession()->RemoveAllPasswords();
    table_.SetFileName(dir_.Path("secret.DAT"));
    table_.SetPasswordEvent(Session()->PasswordRequest());
  }
  // The engine code the open raised; 0 when it opened.
  int OpenCode() {
    // Engine errors alone become a code; any other exception escapes and fails the test.
    try {
      table_.Open();
    } catch (const EVarnelEngineError& e) {
      return e.ErrorCode();
    }
    return 0;
  }

  // Declared before table_, so the table is destroyed first and its file is no longer in use when
  // the directory goes.
  testing_support::TempDir dir_;
  TDataFile table_;
};

TEST_F(SessionPasswordTest, AnOnPasswordAnsweringFalseEndsTheOpen) {
  int asked = 0;
  Session()->OnPassword = [&](TObject* Sender, bool& Continue) {
    EXPECT_EQ(Sender, Session());
    // The answer arrives as false, so a handler that does nothing refuses.
    EXPECT_FALSE(Continue);
    ++asked;
  };
  EXPECT_EQ(OpenCode(), 10498);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(table_.IsOpen());
}

TEST_F(SessionPasswordTest, AnOnPasswordThatAddsThePasswordOpensTheTable) {
  Session()->OnPassword = [](TObject* Sender, bool& Continue) {
    static_cast<TVarnelSession*>(Sender)->AddPassword("Zelvo");
    Continue = true;
  };
  EXPECT_EQ(OpenCode(), 0);
  EXPECT_TRUE(table_.IsEncrypted());
}

TEST_F(SessionPasswordTest, WithoutHandlerOrDialogTheRequestAnswersFalseAtOnce) {
  // With a runner installed, the open could turn to a dialog instead of failing with the code
  // below.
  ASSERT_EQ(PasswordDialogRunner(), nullptr);
  EXPECT_FALSE(Session()->GetPassword());
  EXPECT_EQ(OpenCode(), 10498);
}

// Types the password and presses OK.
class TypingRunner : public TPasswordDialogRunner {
 public:
  explicit TypingRunner(std::string text) : text_(std::move(text)) {}
  int RunModal(TPasswordDialogModel& Model) override {
    ++runs;
    // The text has to be in the model before OK is pressed.
    Model.SetEditText(text_);
    Model.OKButtonClick();
    return kPasswordDialogOk;
  }
  int runs = 0;

 private:
  std::string text_;
};

TEST_F(SessionPasswordTest, TheDialogAsksWhenNoHandlerIsAssigned) {
  TypingRunner runner("Zelvo");
  TScopedPasswordDialogRunner installed(&runner);
  EXPECT_EQ(OpenCode(), 0);
  EXPECT_EQ(runner.runs, 1);
  EXPECT_TRUE(GetEngineSession()->HasPassword("Zelvo"));
}

TEST_F(SessionPasswordTest, PasswordsAreCutTo255CharactersAndComparedExactly) {
  const std::string longOne(300, 'p');
  Session()->AddPassword(longOne);
  EXPECT_TRUE(GetEngineSession()->HasPassword(longOne.substr(0, 255)));
  // Differs from the table's password in case alone, and the open still fails.
  Session()->AddPassword("zelvo");
  EXPECT_EQ(OpenCode(), 10498);
  // Removal cuts its argument too: the 300 characters find the stored 255.
  Session()->RemovePassword(longOne);
  EXPECT_FALSE(GetEngineSession()->HasPassword(longOne.substr(0, 255)));
  Session()->AddPassword("Zelvo");
  EXPECT_EQ(OpenCode(), 0);
  table_.Close();
  Session()->RemoveAllPasswords();
  EXPECT_EQ(GetEngineSession()->Passwords().Count(), 0u);
}

TEST_F(SessionPasswordTest, AddingAPasswordStartsAnInactiveSession) {
  TVarnelSession second(nullptr);
  second.SetSessionName("Second");
  second.AddPassword("Zelvo");
  ASSERT_TRUE(second.Active());
  // The password goes to the engine session of second alone; the default session does not learn
  // it.
  EXPECT_TRUE(second.Handle()->HasPassword("Zelvo"));
  EXPECT_FALSE(Session()->Handle()->HasPassword("Zelvo"));
}

}  // namespace
