// The workers behind New, Edit and Delete: deleting, refreshing the record
// controls, and a post that fails.
#include "app/journal_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>

#include "app/forms/main_form.h"
#include "support/file_faults/fault_injection.h"
#include "ui/grid/data_grid.h"
#include "ui/interaction/modal_result.h"
#include "ui/widgets/scroll_box.h"

using app_testing::JournalTest;
using app_testing::Kind;
using app_testing::StoredCounter;
using app_testing::StoredRows;
using app_testing::TypeKeys;
namespace fault = platform::fault;

namespace {

// Drives the main form's New, Edit and Delete against a fresh journal and checks what they leave
// behind: the state of the dataset, the enabled controls, the stored rows and the counter. Dialog
// scripts and answers to questions are queued before the click that needs them, because the dialog
// or question runs inside that click. Several tests depend on a new entry taking its number before
// its dialog opens, so a cancelled or failed New still uses up a number.
class EntryWorkflowTest : public JournalTest {
 protected:
  EntryWorkflowTest() { form_.show(); }
  // New with name typed and OK pressed while every write fails.
  void NewWithFailingWrites(const char* name) {
    ui_->ScriptDialog(
        [name](QDialog& dialog) {
          TypeKeys(dialog.findChild<QLineEdit*>("JournalNameEdit"), QString::fromLatin1(name));
          // Armed inside the dialog, after New has already drawn and stored the number. Armed any
          // earlier, the failure would hit the counter instead of the post.
          fault::FailNth(fault::Op::kWrite, 1, EIO, -1);
          dialog.findChild<QPushButton*>("OKBut")->click();
          return dialog.result();
        },
        "Type1EditForm");
    form_.findChild<QPushButton*>("NewBut")->click();
  }
  bool EditEnabled() const { return form_.findChild<QPushButton*>("EditBut")->isEnabled(); }
  TMainForm form_;
};

TEST_F(EntryWorkflowTest, DeletingTheOnlyRowDisablesEditDeleteAndTheGridAndHidesThePane) {
  for (int view = 1; view <= 4; ++view) {
    SCOPED_TRACE(view);
    AddRow(view, "only", 1000);
    form_.SetMode(QStringLiteral("Type%1").arg(view));
    form_.ListData();
    ASSERT_TRUE(EditEnabled());
    // Queued first, since DeleteButClick asks its question before it returns.
    ui_->AnswerQuestion(true);
    form_.DeleteButClick();
    EXPECT_FALSE(EditEnabled());
    EXPECT_FALSE(form_.findChild<QPushButton*>("DeleteBut")->isEnabled());
    EXPECT_FALSE(form_.findChild<DataGrid*>(QStringLiteral("Type%1Grid").arg(view))->isEnabled());
    EXPECT_FALSE(form_.findChild<ScrollBox*>(QStringLiteral("Type%1Detail").arg(view))->isVisible());
    EXPECT_TRUE(StoredRows("type" + std::to_string(view) + ".dat").empty());
  }
}

TEST_F(EntryWorkflowTest, OnlyTheJournalAndLinkViewsRefreshTheirControlsAfterANo) {
  for (int view = 1; view <= 4; ++view) {
    SCOPED_TRACE(view);
    form_.SetMode(QStringLiteral("Type%1").arg(view));
    form_.ListData();  // empty: Edit disabled
    // The row is stored while Edit is still disabled from the empty listing, so Edit turns enabled
    // only if the refused delete refreshes the controls.
    AddRow(view, "behind the view's back", 1000);
    ui_->AnswerQuestion(false);
    form_.DeleteButClick();
    // Views 2 and 3 keep the disabled state of the empty listing although their table now holds a
    // row.
    EXPECT_EQ(EditEnabled(), view == 1 || view == 4);
    EXPECT_EQ(StoredRows("type" + std::to_string(view) + ".dat").size(), 1u);
  }
}

TEST_F(EntryWorkflowTest, ANewActivityIsNotDoneAndNumberedBeforeItsDialogOpens) {
  form_.AccountTransactions1Click();
  ui_->ScriptDialog(
      [&](QDialog&) {
        // These checks run while New is waiting on its dialog, the only time the half-made record
        // can be seen.
        TVarnelTable* activities = Module().Type2Table;
        EXPECT_EQ(activities->State(), dsInsert);
        EXPECT_FALSE(activities->FieldByName("Done")->IsNull());
        EXPECT_FALSE(activities->FieldByName("Done")->AsBoolean());
        EXPECT_EQ(activities->FieldByName("Type2Num")->AsInteger(), 1000);
        EXPECT_EQ(form_.NextAction(), "Edit");
        // Cancelling drops the insert but gives no number back: 1000 was drawn, so the counter
        // stays at 1001 with no row stored.
        return mrCancel;
      },
      "Type2EditForm");
  form_.NewButClick();
  EXPECT_TRUE(StoredRows("type2.dat").empty());
  EXPECT_EQ(StoredCounter(2), 1001);
  EXPECT_EQ(form_.NextAction(), "None");
}

TEST_F(EntryWorkflowTest, AFailedPostKeepsTheInsertForTheNextSaveAndAFailedCloseKeepsTheWindow) {
  form_.PersonButClick();
  fault::ScopedFaults faults;
  NewWithFailingWrites("Kept");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].title, "Zelvo Maintenance Software");
  TVarnelTable* journal = Module().Type1Table;
  // The failed post leaves the insert pending with its typed name and its number, so nothing has
  // to be typed again.
  EXPECT_EQ(journal->State(), dsInsert);
  EXPECT_EQ(journal->FieldByName("JournalName")->AsString(), "Kept");
  EXPECT_EQ(journal->FieldByName("Type1Num")->AsInteger(), 1000);
  EXPECT_EQ(form_.NextAction(), "Edit");

  // Closing posts first: the failure keeps the window and the tables open.
  form_.close();
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(journal->Active());
  EXPECT_EQ(journal->State(), dsInsert);

  // Edit, then Cancel: the row is dropped, and the window closes.
  ui_->ScriptDialog(ScriptedInteraction::Clicking("CancelBut"), "Type1EditForm");
  // Edit opens the pending insert here, not a stored row. Cancelling it returns the table to
  // browse even though writes still fail.
  form_.EditButClick();
  EXPECT_EQ(journal->State(), dsBrowse);
  fault::Reset();
  form_.close();
  EXPECT_FALSE(form_.isVisible());
  EXPECT_FALSE(journal->Active());
  EXPECT_TRUE(StoredRows("type1.dat").empty());
  EXPECT_EQ(StoredCounter(1), 1001);  // drawn before the failing writes
}

TEST_F(EntryWorkflowTest, AFailedPostIsPostedByTheNextSave) {
  form_.PersonButClick();
  fault::ScopedFaults faults;
  NewWithFailingWrites("Second try");
  ASSERT_EQ(Errors().size(), 1u);
  fault::Reset();
  // The pending insert is posted with the number it already holds, 1000; a second draw would have
  // given 1001.
  form_.SaveData();
  const auto rows = StoredRows("type1.dat");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("JournalName"), "Second try");
  EXPECT_EQ(rows[0].at("Type1Num"), "1000");
}

}  // namespace
