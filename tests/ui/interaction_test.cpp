// The interaction object: scripted answers, recorded calls, the failure of a
// call nobody scripted, PDF previews and prints, the desktop's boxes.
#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/test_interaction.h"
#include "ui/interaction/desktop_interaction.h"
#include "ui/interaction/message_box.h"
#include "platform/exceptions.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/pdf_output.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/recent_list.h"
#include "support/interaction/scripted_interaction.h"
#include "support/qt/pdf_tools.h"
#include "ui/widgets/kind_button.h"

using testing_support::PdfInfo;
using testing_support::TempDir;
using testing_support::TestInteraction;
using Kind = ScriptedInteraction::CallKind;

namespace {

// Pages numbered 1..pages, each with its number in large print.
class NumberedPages : public PrintableDocument {
 public:
  explicit NumberedPages(int pages) : pages_(pages) {}
  QString Title() const override { return QStringLiteral("Numbered Pages"); }
  // The margins of 12.7 mm are half an inch on each side.
  QPageLayout PageLayout() const override {
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
  }
  int PageCount() override { return pages_; }
  // Pages are asked for by an index from 0 but show a number from 1, so index 2 prints "3". Each
  // index is noted in painted, which lets a test check which pages were rendered and in what
  // order.
  void PaintPage(int index, QPainter& painter) override {
    painted.push_back(index);
    painter.drawText(QRectF(0, 0, 720, 100), Qt::AlignCenter, QString::number(index + 1));
  }
  std::vector<int> painted;

 private:
  int pages_;
};

// Builds an interaction that collects its failures in a list instead of failing the running test,
// for tests that expect one. The list is held by pointer and must outlive the returned object; the
// folder must last as long as files are written to it.
ScriptedInteraction Recording(const TempDir& folder, std::vector<QString>* failures) {
  return ScriptedInteraction(QString::fromStdString(folder.path()),
                             [failures](const QString& m) { failures->push_back(m); });
}

}  // namespace

TEST(ScriptedInteraction, AQuestionWithoutAnAnswerFailsTheTestAndIsAnsweredNo) {
  TestInteraction ui;
  // Starts as true, so the false checked below can only come from the call.
  bool yes = true;
  // The macro takes in the failure the call raises and fails this test if none comes or its text
  // lacks the given part.
  EXPECT_NONFATAL_FAILURE(yes = CurrentInteraction().AskYesNo("Confirm", "Delete it?"),
                          "unanswered question \"Delete it?\"");
  EXPECT_FALSE(yes);
}

TEST(ScriptedInteraction, AModalWindowWithoutAScriptFailsTheTestAndIsCancelled) {
  TestInteraction ui;
  QDialog dialog;
  dialog.setObjectName("TAboutForm");
  // Starts as mrOk, so that mrCancel is known to be the answer of the call.
  int result = mrOk;
  EXPECT_NONFATAL_FAILURE(result = CurrentInteraction().RunModal(dialog),
                          "unscripted modal window \"TAboutForm\"");
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(dialog.isVisible());
}

// Answers are taken first in, first out: "First?" gets true, recorded as result 1, and "Second?"
// gets false, recorded as 0. Boxes that ask nothing use up no answer but are recorded too, which
// makes five calls in all, with the questions at positions 1 and 2.
TEST(ScriptedInteraction, AnswersAreUsedInOrderAndEveryCallIsRecorded) {
  TestInteraction ui;
  ui->AnswerQuestion(true);
  ui->AnswerQuestion(false);
  Interaction& it = CurrentInteraction();
  it.ShowError("Zelvo Maintenance Software", "It broke");
  EXPECT_TRUE(it.AskYesNo("Confirm", "First?"));
  EXPECT_FALSE(it.AskYesNo("Confirm", "Second?"));
  it.ShowInformation("Note", "Done");
  it.OpenWebAddress("https://example.com/guide");
  ASSERT_EQ(ui->Calls().size(), 5u);
  EXPECT_EQ(ui->Calls()[0].kind, Kind::Error);
  EXPECT_EQ(ui->Calls()[0].title, "Zelvo Maintenance Software");
  EXPECT_EQ(ui->Calls()[0].text, "It broke");
  EXPECT_EQ(ui->Calls()[1].result, 1);
  EXPECT_EQ(ui->Calls()[2].result, 0);
  EXPECT_EQ(ui->Calls()[4].kind, Kind::WebAddress);
  EXPECT_EQ(ui->Calls()[4].text, "https://example.com/guide");
  // Both answers were consumed; one left over would mean that an expected question was never
  // asked.
  EXPECT_EQ(ui->UnusedAnswers(), 0u);
}

TEST(ScriptedInteraction, ADialogScriptRunsOnTheShownDialogAndGivesItsResult) {
  TestInteraction ui;
  QDialog dialog;
  dialog.setObjectName("TReportForm");
  AddKindButton(&dialog, ButtonKind::Ok, "OKBut");
  bool shown_during_script = false;
  // The script runs while RunModal is still in progress, so it can look at the visible dialog, and
  // what it returns becomes the modal result.
  ui->ScriptDialog([&](QDialog& d) {
    shown_during_script = d.isVisible();
    // Clicking only builds a script, which is then called at once on this dialog.
    return ScriptedInteraction::Clicking("OKBut")(d);
  }, "TReportForm");
  EXPECT_EQ(CurrentInteraction().RunModal(dialog), mrOk);
  EXPECT_TRUE(shown_during_script);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ui->CallsOf(Kind::Modal).at(0).text, "TReportForm");
}

TEST(ScriptedInteraction, ADialogOtherThanTheScriptedOneIsAFailure) {
  TempDir folder;
  std::vector<QString> failures;
  // A separate object instead of TestInteraction, because the failure is the expected outcome here
  // and must not fail this test.
  ScriptedInteraction it = Recording(folder, &failures);
  it.ScriptDialog(ScriptedInteraction::Returning(mrOk), "TGraphForm");
  QDialog dialog;
  dialog.setObjectName("TReportForm");
  // The script would have returned mrOk; mrCancel shows it was not applied to the wrong dialog.
  EXPECT_EQ(it.RunModal(dialog), mrCancel);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_TRUE(failures[0].contains("TGraphForm"));
}

TEST(ScriptedInteraction, PreviewAndPrintWriteEveryPageAsPdf) {
  TestInteraction ui;
  NumberedPages document(3);
  CurrentInteraction().Preview(document);
  CurrentInteraction().Print(document);
  for (Kind kind : {Kind::Preview, Kind::Print}) {
    const auto calls = ui->CallsOf(kind);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Numbered Pages");
    EXPECT_EQ(PdfInfo(calls[0].file, "Pages"), "3") << calls[0].file.toStdString();
  }
  // Preview and print each render the whole document, so the indexes 0 to 2 appear twice, in page
  // order.
  EXPECT_EQ(document.painted, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

TEST(PrintableDocument, RenderingARangePaintsOnlyThosePages) {
  TempDir folder;
  NumberedPages document(5);
  QPdfWriter writer(QString::fromStdString(folder.Path("range.pdf")));
  // Set before painting starts, so that the first page already has this layout.
  writer.setPageLayout(document.PageLayout());
  // The range counts pages from 1 and includes both ends: pages 2 to 3 are the indexes 1 and 2.
  RenderDocument(document, writer, 2, 3);
  EXPECT_EQ(document.painted, (std::vector<int>{1, 2}));
}

TEST(RecentList, DropsTheLeastRecentlyUsedValuesFirst) {
  RecentList<int, std::string> pages;
  for (int page = 1; page <= 3; ++page) pages.Add(page, "page " + std::to_string(page));
  ASSERT_NE(pages.Find(1), nullptr);  // now the latest
  // After adding 1, 2, 3 and looking up 1, the order from oldest to latest is 2, 3, 1. Keeping two
  // therefore drops 2, although 1 was added before it.
  pages.Keep(2);
  EXPECT_EQ(pages.Size(), 2u);
  EXPECT_EQ(pages.Find(2), nullptr);
  ASSERT_NE(pages.Find(1), nullptr);
  EXPECT_EQ(*pages.Find(1), "page 1");
  EXPECT_NE(pages.Find(3), nullptr);
  pages.Clear();
  EXPECT_EQ(pages.Find(3), nullptr);
}

TEST(PdfOutput, WritingIntoAMissingFolderIsAnError) {
  TempDir folder;
  NumberedPages document(1);
  // The folder "missing" is not created, so the file cannot be opened.
  const QString path = QString::fromStdString(folder.Path("missing/out.pdf"));
  EXPECT_THROW(WriteDocumentPdf(document, path), Exception);
  // The error has to come before any page is painted.
  EXPECT_TRUE(document.painted.empty());
}

TEST(Interaction, QuestionsShowADoubledAmpersandAsOneOtherBoxesShowTextAsItStands) {
  struct Case {
    MessageKind kind;
    const char* text;
    const char* shown;
  };
  // Pairs are replaced once, from left to right, so four ampersands become two and not one, and a
  // single ampersand stays. Errors and information keep both characters, since their texts are not
  // written with doubled ampersands in mind.
  const Case cases[] = {
      {MessageKind::Question, "Exit Zelvo Care && Maintenance Software?",
       "Exit Zelvo Care & Maintenance Software?"},
      {MessageKind::Question, "A & B", "A & B"},
      {MessageKind::Question, "&&&&", "&&"},
      {MessageKind::Error, "Care && Co", "Care && Co"},
      {MessageKind::Information, "Care && Co", "Care && Co"},
  };
  TestInteraction ui;
  for (const Case& c : cases) {
    auto box = MakeMessageBox(c.kind, "Title", c.text, nullptr);
    EXPECT_EQ(box->text(), c.shown) << c.text;
    // The scripted interaction must record a question as the user would see it, so tests compare
    // against the same text as the real box.
    if (c.kind == MessageKind::Question) {
      ui->AnswerQuestion(true);
      CurrentInteraction().AskYesNo("Confirm", c.text);
      EXPECT_EQ(ui->Calls().back().text, c.shown);
    }
  }
}

TEST(Interaction, MessageBoxesShowMarkupAsPlainText) {
  auto box = MakeMessageBox(MessageKind::Error, "Title", "<b>not bold</b>", nullptr);
  // Left to itself, QMessageBox guesses the format and would render text that looks like HTML.
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST(DesktopInteraction, AModalRunGivesTheButtonsResultAndCancelForAClosedWindow) {
  DesktopInteraction desktop;
  struct Case {
    const char* button;  // clicked once the dialog runs; none: closed by its close box
    int result;
  };
  for (const Case& c : {Case{"OKBut", mrOk}, Case{"CancelBut", mrCancel}, Case{nullptr, mrCancel}}) {
    QDialog dialog;
    AddKindButton(&dialog, ButtonKind::Ok, "OKBut");
    AddKindButton(&dialog, ButtonKind::Cancel, "CancelBut");
    // RunModal does not return until the dialog ends, so the click is queued beforehand and fires
    // once the dialog's event loop runs. The dialog is the timer's context, so the call is dropped
    // if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&dialog, &c] {
      if (c.button != nullptr) {
        dialog.findChild<QPushButton*>(c.button)->click();
      } else {
        dialog.close();
      }
    });
    EXPECT_EQ(desktop.RunModal(dialog), c.result) << (c.button ? c.button : "close box");
  }
}
