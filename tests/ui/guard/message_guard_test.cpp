// The message guard: errors of handlers shown in the application's box and
// stopped there; the last-resort report of an error that leaves start-up.
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "classlib/application.h"
#include "platform/exceptions.h"
#include "support/test_interaction.h"
#include "ui/guard/guarded_application.h"
#include "ui/guard/last_resort.h"
#include "ui/guard/message_guard.h"

using testing_support::TestInteraction;
using Kind = ScriptedInteraction::CallKind;

namespace {

// Sets the application title for one scope. The member initializer of saved runs before the
// constructor body, so it holds the old title, and the destructor puts it back even when an ASSERT
// leaves the test early.
struct TitleGuard {
  std::string saved = Application().Title;
  explicit TitleGuard(std::string title) { Application().Title = std::move(title); }
  ~TitleGuard() { Application().Title = saved; }
};

}  // namespace

TEST(MessageGuard, ShowsAHandlersErrorInTheApplicationsBoxAndStopsIt) {
  TestInteraction ui;
  ScopedMessageGuard guard;
  TitleGuard title("Zelvo Maintenance Software");
  QPushButton button;
  bool after = false;
  // Guarded catches the exception inside the slot, before it can unwind through Qt's signal code,
  // which does not support that.
  QObject::connect(&button, &QPushButton::clicked, &button,
                   Guarded([] { throw EDatabaseError("Table is busy"); }));
  button.click();
  // Reached only when click() returns normally, which is what shows that the error stopped in the
  // guard.
  after = true;
  const auto errors = ui->CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "Zelvo Maintenance Software");
  EXPECT_EQ(errors[0].text, "Table is busy");
  EXPECT_TRUE(after);
}

// RunGuarded answers true when the body ends normally and false when it threw. Three runs leave
// two boxes, because the one that succeeds shows nothing. Each inner block ends its title before
// the next one is set.
TEST(MessageGuard, TitlesTheBoxWithTheApplicationTitleOrItsOwnWhenNoneIsSet) {
  TestInteraction ui;
  ScopedMessageGuard guard;
  {
    TitleGuard title("");
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw Exception("one"); }));
  }
  {
    TitleGuard title("Other Title");
    EXPECT_TRUE(RunGuarded(nullptr, [] {}));
    EXPECT_FALSE(RunGuarded(nullptr, [] { throw Exception("two"); }));
  }
  const auto errors = ui->CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].title, "Zelvo Maintenance Software");
  EXPECT_EQ(errors[1].title, "Other Title");
}

TEST(MessageGuard, ReadsAMessageThatIsNotUtf8AsWindows1252) {
  TestInteraction ui;
  ScopedMessageGuard guard;
  // The byte E9 followed by a space is not valid UTF-8, so the whole text is read as Windows-1252,
  // where E9 is an accented e and 80 is the euro sign. The spaces also end the hex escapes, which
  // would otherwise swallow a following digit.
  RunGuarded(nullptr, [] { throw Exception("Caf\xe9 \x80 5"); });
  // C3 A9 is a valid UTF-8 pair and must stay one accented e, not become two Windows-1252
  // characters.
  RunGuarded(nullptr, [] { throw Exception("Caf\xc3\xa9"); });
  const auto errors = ui->CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac 5"));
  EXPECT_EQ(errors[1].text, QString::fromUtf8("Caf\xc3\xa9"));
}

TEST(MessageGuard, GuardedDeliveryOfAnEventStopsTheErrorThere) {
  TestInteraction ui;
  ScopedMessageGuard guard;
  // The return type is spelled out because a body that only throws would be deduced as void.
  EXPECT_FALSE(GuardedDelivery([]() -> bool { throw Exception("in an event"); }));
  EXPECT_TRUE(GuardedDelivery([] { return true; }));
  ASSERT_EQ(ui->CallsOf(Kind::Error).size(), 1u);
  EXPECT_EQ(ui->CallsOf(Kind::Error)[0].text, "in an event");
}

TEST(MessageGuard, PutsBackTheHandlerThatWasThereBefore) {
  int earlier = 0;
  // This handler refers to a local variable, so it has to be removed again before the test ends.
  Application().OnException = [&](TObject*, const std::exception&) { ++earlier; };
  {
    TestInteraction ui;
    // While this guard lives, the error goes to the box and the earlier handler is not called.
    // Leaving the block ends the guard before the interaction it reports to.
    ScopedMessageGuard guard;
    RunGuarded(nullptr, [] { throw Exception("x"); });
    EXPECT_EQ(ui->CallsOf(Kind::Error).size(), 1u);
  }
  // Now the earlier handler is back. It counts this error alone, so the total is 1 and not 2.
  RunGuarded(nullptr, [] { throw Exception("y"); });
  EXPECT_EQ(earlier, 1);
  Application().OnException = nullptr;
}

TEST(LastResort, NamesTheClassTheModuleTheAddressAndThenTheMessage) {
  struct Case {
    std::function<void()> raise;
    QString text;
  };
  // A fixed address makes the text predictable: 4A1B2C is padded with zeros to 16 upper-case
  // digits.
  const void* at = reinterpret_cast<const void*>(0x4a1b2cULL);
  const std::vector<Case> cases = {
      {[] { throw EDatabaseError("Table is busy"); },
       "Exception EDatabaseError in module zelvo at 00000000004A1B2C.\nTable is busy"},
      {[] { throw EConvertError("'x' is not a valid integer value"); },
       "Exception EConvertError in module zelvo at 00000000004A1B2C.\n'x' is not a valid integer value"},
      {[] { throw Exception("plain"); }, "Exception Exception in module zelvo at 00000000004A1B2C.\nplain"},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
      // Without this, a case that throws nothing would pass unnoticed, as the comparison sits in
      // the catch block.
      ADD_FAILURE() << "nothing raised";
    } catch (const std::exception& e) {
      // The error is caught as std::exception, so the class name in the text has to come from the
      // object's real type.
      EXPECT_EQ(LastResortText(e, at), c.text);
    }
  }
}

TEST(LastResort, ReportsAnErrorLeavingStartUpAndAnswersExitCodeOne) {
  TestInteraction ui;
  const int code = RunWithLastResort([]() -> int { throw EDatabaseError("Directory is a file"); });
  EXPECT_EQ(code, 1);
  const auto errors = ui->CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "Application Error");
  // The address differs from run to run, so only its form is matched: 16 upper-case hex digits.
  // The anchors rule out extra text before or after.
  EXPECT_TRUE(QRegularExpression("^Exception EDatabaseError in module zelvo at [0-9A-F]{16}\\.\\nDirectory is a file$")
                  .match(errors[0].text)
                  .hasMatch())
      << errors[0].text.toStdString();
}

TEST(LastResort, PassesOnTheExitCodeOfAStartThatEndsWell) {
  TestInteraction ui;
  EXPECT_EQ(RunWithLastResort([] { return 0; }), 0);
  // An int is not a std::exception, so there is no class or message to report. The run still
  // answers 1 and shows a box ending in a fixed text.
  EXPECT_EQ(RunWithLastResort([]() -> int { throw 42; }), 1);
  // One box for two runs: the start that returned 0 showed nothing.
  ASSERT_EQ(ui->CallsOf(Kind::Error).size(), 1u);
  EXPECT_TRUE(ui->CallsOf(Kind::Error)[0].text.endsWith("\nUnknown exception"));
}
