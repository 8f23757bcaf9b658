// Two journals on one folder, each a process of its own (this test program
// run again as a helper): the second started while the first is up, both
// adding entries at the same time through New, both ending on SIGTERM; and
// SIGTERM while a journal's box is open.
#include "app/journal_start_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "app/journal_fixture.h"
#include "ui/interaction/desktop_interaction.h"

namespace app_testing {
namespace {

constexpr int kEntriesEach = 15;
constexpr char kFolderVariable[] = "ZELVO_TWO_JOURNALS_FOLDER";
constexpr char kNameVariable[] = "ZELVO_TWO_JOURNALS_NAME";

// Starts this program as a helper journal named name on folder, running
// the disabled test helper of TwoJournalsHelper.
pid_t StartHelper(const std::string& folder, const std::string& name,
                  const std::string& helper = "DISABLED_AddsEntriesThenWaitsForSigterm") {
  const std::string filter = "--gtest_filter=TwoJournalsHelper." + helper;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv(kFolderVariable, folder.c_str(), 1);
    setenv(kNameVariable, name.c_str(), 1);
    execl("/proc/self/exe", "app_tests", "--gtest_also_run_disabled_tests", filter.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 1200 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::filesystem::exists(path);
}

int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

using TwoJournals = JournalStartTest;

TEST_F(TwoJournals, BothAddEntriesAtOnceWithDifferentNumbersAndEndOnSigterm) {
  ASSERT_EQ(Run(), 0);  // the first run, with its samples
  const std::string folder = folder_.path();
  const pid_t first = StartHelper(folder, "first");
  ASSERT_TRUE(WaitForFile(folder + "/first-up"));
  const pid_t second = StartHelper(folder, "second");
  ASSERT_TRUE(WaitForFile(folder + "/second-up"));
  // The second finds the tables held by the first: one box at start, kept.
  EXPECT_EQ(ReadFile(folder + "/first-up"), "0");
  EXPECT_EQ(ReadFile(folder + "/second-up"), "1");
  std::ofstream(folder + "/go").put('g');
  EXPECT_TRUE(WaitForFile(folder + "/first-done"));
  EXPECT_TRUE(WaitForFile(folder + "/second-done"));
  kill(first, SIGTERM);
  kill(second, SIGTERM);
  EXPECT_EQ(ExitCode(first), 0);
  EXPECT_EQ(ExitCode(second), 0);

  std::set<int> numbers;
  int keepers = 0;
  for (const Row& row : Rows("type1.dat")) {
    const int number = std::stoi(row.at("Type1Num"));
    if (number < 1000) continue;
    ++keepers;
    numbers.insert(number);
  }
  EXPECT_EQ(keepers, 2 * kEntriesEach);
  EXPECT_EQ(static_cast<int>(numbers.size()), keepers);
}

// Fault: a SIGTERM while a box was open (the second journal's box at start,
// or any question later) killed the journal with 143.
TEST_F(TwoJournals, ASigtermWhileABoxIsOpenEndsTheJournalCleanlyWithZero) {
  ASSERT_EQ(Run(), 0);  // the first run, with its samples
  const std::string folder = folder_.path();
  struct Case {
    const char* name;
    bool table_held;  // another journal holds "type1.dat": a box at start
  };
  for (const Case& c : {Case{"at-start", true}, Case{"at-exit-question", false}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TableHolder> holder;
    if (c.table_held) {
      holder = std::make_unique<TableHolder>(folder + "/data/type1.dat");
      ASSERT_TRUE(holder->Ready());
    }
    const pid_t journal = StartHelper(folder, c.name, "DISABLED_ShowsItsBoxesUntilSigterm");
    ASSERT_TRUE(WaitForFile(folder + "/" + c.name + "-box"));
    kill(journal, SIGTERM);
    EXPECT_EQ(ExitCode(journal), 0);
    if (holder) {
      EXPECT_EQ(holder->Release(), 0);
    }
  }
  EXPECT_EQ(Counters().at("NextType1Num"), "1000");
}

// The boxes of the desktop: modal, each running its own loop; each writes
// "<name>-box" into the folder as it opens.
class MarkingInteraction : public DesktopInteraction {
 public:
  explicit MarkingInteraction(std::string marker) : marker_(std::move(marker)) {}
  void ShowError(const QString& title, const QString& text) override {
    Mark();
    DesktopInteraction::ShowError(title, text);
  }
  bool AskYesNo(const QString& title, const QString& question) override {
    Mark();
    return DesktopInteraction::AskYesNo(title, question);
  }

 private:
  void Mark() { std::ofstream(marker_ + "-box").put('b'); }
  std::string marker_;
};

// The helper journal with real boxes: asks the exit question once its main
// window is up, then runs the loop. Runs only when started by the test above.
TEST(TwoJournalsHelper, DISABLED_ShowsItsBoxesUntilSigterm) {
  const char* folder = std::getenv(kFolderVariable);
  const char* name = std::getenv(kNameVariable);
  if (folder == nullptr || name == nullptr) GTEST_SKIP() << "started by TwoJournals only";
  testing_support::ScopedCurrentDirectory current(folder);
  Application().Title = kApplicationTitle;
  MarkingInteraction boxes(std::string(folder) + "/" + name);
  ScopedInteraction installed(boxes);
  ScopedMessageGuard guard;
  ResetDataAccessComponents();
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  options.RunLoop = [](TMainForm& form) {
    form.ExitButClick();
    return QApplication::exec();
  };
  EXPECT_EQ(RunJournal(options), 0);
  EndDataAccessComponents();
}

// The helper journal: runs only when started by the test above.
TEST(TwoJournalsHelper, DISABLED_AddsEntriesThenWaitsForSigterm) {
  const char* folder = std::getenv(kFolderVariable);
  const char* name = std::getenv(kNameVariable);
  if (folder == nullptr || name == nullptr) GTEST_SKIP() << "started by TwoJournals only";
  testing_support::ScopedCurrentDirectory current(folder);
  Application().Title = kApplicationTitle;
  testing_support::TestInteraction ui;
  ScopedMessageGuard guard;
  ResetDataAccessComponents();
  const std::string marker = std::string(folder) + "/" + name;
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  options.RunLoop = [&](TMainForm& form) {
    std::ofstream(marker + "-up") << ui->CallsOf(Kind::Error).size();
    while (!std::filesystem::exists(std::string(folder) + "/go")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    form.PersonButClick();
    for (int added = 0; added < kEntriesEach;) {
      const QString entry = QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(added);
      // A New that failed before its dialog left its script for the next.
      if (ui->UnusedAnswers() == 0) {
        ui->ScriptDialog(
            [entry](QDialog& dialog) {
              TypeKeys(dialog.findChild<QLineEdit*>("JournalNameEdit"), entry);
              dialog.findChild<QPushButton*>("OKBut")->click();
              return dialog.result();
            },
            "Type1EditForm");
      }
      const size_t errors = ui->CallsOf(Kind::Error).size();
      form.findChild<QPushButton*>("NewBut")->click();
      // A counter row held past the waits is an error box and no entry: the
      // keeper tries again.
      if (ui->CallsOf(Kind::Error).size() == errors) ++added;
    }
    std::ofstream(marker + "-done").put('d');
    return QApplication::exec();
  };
  EXPECT_EQ(RunJournal(options), 0);
  EndDataAccessComponents();
}

}  // namespace
}  // namespace app_testing
