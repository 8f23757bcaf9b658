// Printing and previewing documents: a cancelled run leaves no half file
// under the chosen name, the file name suggested for a title, the preview
// window's size and zoom, and pages laid out and drawn only as needed.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/qt/pdf_tools.h"
#include "support/temp_dir.h"
#include "support/test_interaction.h"
#include "ui/interaction/document_printing.h"
#include "ui/interaction/page_view.h"
#include "ui/interaction/pdf_output.h"
#include "ui/interaction/preview_window.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_dialog.h"

using testing_support::PdfInfo;
using testing_support::TempDir;
using testing_support::TestInteraction;
using Kind = ScriptedInteraction::CallKind;

namespace {

// A document of pages numbered 1..total that lays them out only when asked
// (as a long listing does) and records what it laid out and painted.
class LazyPages : public PrintableDocument {
 public:
  explicit LazyPages(int total, QString title = QStringLiteral("Lazy Pages"))
      : total_(total), title_(std::move(title)) {}
  QString Title() const override { return title_; }
  QPageLayout PageLayout() const override {
    // Margins of 12.7 mm are half an inch, leaving 7.5 of Letter's 8.5 inches. At 96 units to the
    // inch that is 720, the width PaintPage centres its number in.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
  }
  // Counting lays out every page, so a test that checks laziness must read known instead of
  // calling this.
  int PageCount() override { return LayOutPages(total_); }
  int LayOutPages(int count) override {
    // The number of known pages never falls and never passes the total: of 6 pages, asking for 4
    // and then 2 leaves 4 known, and asking for 9 gives 6.
    known = std::min(total_, std::max(known, count));
    return known;
  }
  bool AllPagesKnown() const override { return known == total_; }
  void PaintPage(int index, QPainter& painter) override {
    // Records the index from 0, while the page shows the number from 1.
    painted.push_back(index);
    painter.drawText(QRectF(0, 0, 720, 100), Qt::AlignCenter, QString::number(index + 1));
  }
  int known = 0;
  std::vector<int> painted;

 private:
  int total_;
  QString title_;
};

// Lists the folder instead of testing for one name, so a second file left beside the PDF shows up
// too.
QStringList FilesIn(const TempDir& folder) {
  return QDir(QString::fromStdString(folder.path())).entryList(QDir::Files);
}

TEST(PdfOutput, ACancelledRunLeavesNothingUnderTheNameAndAnOldFileAsItWas) {
  TestInteraction ui;
  TempDir folder;
  const QString path = QString::fromStdString(folder.Path("listing.pdf"));
  LazyPages document(6);
  // Four is short of the document's six pages, so the cancel arrives with pages still to write.
  ui->CancelProgressAt(4);
  auto progress = CurrentInteraction().StartProgress("Lazy Pages", "Printing");
  EXPECT_FALSE(WriteDocumentPdf(document, path, progress.get()));
  EXPECT_TRUE(FilesIn(folder).isEmpty()) << FilesIn(folder).join(' ').toStdString();

  {
    // The inner block closes this file at its end, so its content is on disk before the PDF run
    // starts.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the keeper's old file");
  }
  ui->CancelProgressAt(2);
  progress = CurrentInteraction().StartProgress("Lazy Pages", "Printing");
  EXPECT_FALSE(WriteDocumentPdf(document, path, progress.get()));
  EXPECT_EQ(FilesIn(folder), QStringList{"listing.pdf"});
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The name alone would not prove that the old file survived, since a partly written PDF could
  // stand under it. The content has to be unchanged as well.
  EXPECT_EQ(old.readAll(), "the keeper's old file");
}

TEST(PdfOutput, ACompleteRunReplacesTheFileAndLeavesNothingElse) {
  TestInteraction ui;
  TempDir folder;
  const QString path = QString::fromStdString(folder.Path("listing.pdf"));
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  LazyPages document(6);
  auto progress = CurrentInteraction().StartProgress("Lazy Pages", "Printing");
  EXPECT_TRUE(WriteDocumentPdf(document, path, progress.get()));
  EXPECT_EQ(FilesIn(folder), QStringList{"listing.pdf"});
  // The file held the word "old" before, so a readable page count also shows that its content was
  // replaced.
  EXPECT_EQ(PdfInfo(path, "Pages"), "6");
  EXPECT_EQ(ui->CallsOf(Kind::Progress).back().result, 6);  // told of every page
}

TEST(PdfOutput, APreviewCancelledThroughTheInteractionWritesNoFile) {
  TestInteraction ui;
  LazyPages document(6);
  ui->CancelProgressAt(3);
  CurrentInteraction().Preview(document);
  ASSERT_EQ(ui->CallsOf(Kind::Preview).size(), 1u);
  // A cancelled preview is still recorded as a call, but without a file name.
  EXPECT_TRUE(ui->CallsOf(Kind::Preview)[0].file.isEmpty());
  EXPECT_TRUE(FilesIn(ui.folder()).isEmpty()) << FilesIn(ui.folder()).join(' ').toStdString();
}

TEST(DocumentPrinting, SuggestsAFileNameMadeFromTheTitle) {
  struct Case {
    const char* title;
    const char* name;
  };
  // Characters that file names cannot hold on common systems turn into one dash each, tab
  // included: the nine in the third title give nine dashes. Spaces and "&" stay, and an empty
  // title falls back to "print".
  const Case cases[] = {
      {"Zelvo Care & Maintenance Activity /To Do Listing",
       "Zelvo Care & Maintenance Activity -To Do Listing.pdf"},
      {"Zelvo Care & Maintenance Journal Listing", "Zelvo Care & Maintenance Journal Listing.pdf"},
      {"a\\b:c*d?e\"f<g>h|i\tj", "a-b-c-d-e-f-g-h-i-j.pdf"},
      {"", "print.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(SuggestedPdfName(c.title), c.name) << c.title;
}

TEST(DocumentPrinting, ThePrintDialogSuggestsTheFileNameAndKeepsTheTitleAsTheJobsName) {
  LazyPages document(3, QStringLiteral("Zelvo Care & Maintenance Activity /To Do Listing"));
  QPrinter printer(QPrinter::HighResolution);
  const auto dialog = MakePrintDialog(printer, document, nullptr);
  // The job's name keeps the slash, as only the suggested file name further down needs the dash.
  EXPECT_EQ(printer.docName(), "Zelvo Care & Maintenance Activity /To Do Listing");
  EXPECT_EQ(dialog->windowTitle(), "Zelvo Care & Maintenance Activity /To Do Listing");
  EXPECT_EQ(printer.toPage(), 3);
  auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
  ASSERT_NE(file, nullptr);
  // Only the end of the path is compared because the folder depends on the machine. The check
  // after it asks just that this folder exists.
  EXPECT_TRUE(file->text().endsWith("/Zelvo Care & Maintenance Activity -To Do Listing.pdf"))
      << file->text().toStdString();
  EXPECT_TRUE(QFileInfo(file->text()).dir().exists()) << file->text().toStdString();
}

TEST(PreviewWindow, OpensAtThePagesWidthInOneSizeForEveryDocument) {
  LazyPages narrow(1, QStringLiteral("Journal Listing"));
  LazyPages longer(40, QStringLiteral("Zelvo Care & Maintenance Photo Album Listing"));
  PreviewWindow first(narrow, nullptr);
  PreviewWindow second(longer, nullptr);
  first.show();
  second.show();
  QApplication::processEvents();
  // The two documents differ in title and in length, 1 page against 40, and neither may influence
  // the window's size.
  EXPECT_EQ(first.size(), second.size());
  EXPECT_EQ(first.windowTitle(), "Journal Listing");
  for (PreviewWindow* window : {&first, &second}) {
    const PageView& view = window->View();
    EXPECT_EQ(view.FitMode(), PageView::Fit::Width);
    // The sheet (816 pixels at 100 %) fills the view's width but for its ground.
    const qreal shown = 816 * view.Zoom();
    // In a view 800 pixels wide the zoom must lie between about 0.93 and 0.98, which shows a sheet
    // wider than 760 and at most 800 pixels.
    EXPECT_GT(shown, view.viewport()->width() - 40);
    EXPECT_LE(shown, view.viewport()->width());
  }
}

TEST(PreviewWindow, ShowsTheFirstPageOnceItAloneIsLaidOutAndLaysOutTheRestWhileWaiting) {
  LazyPages document(300);
  PreviewWindow window(document, nullptr);
  window.show();
  (void)window.View().viewport()->grab();  // painted as the screen will paint it
  // Must be read before the first processEvents call, as the remaining pages are laid out from the
  // event loop and known would then rise above 1.
  EXPECT_EQ(document.known, 1);
  ASSERT_FALSE(document.painted.empty());
  EXPECT_EQ(document.painted.front(), 0);
  while (!document.AllPagesKnown()) QApplication::processEvents();
  // One more round of events lets the view and the label take up the final count after the last
  // page is laid out.
  QApplication::processEvents();
  EXPECT_EQ(window.View().PageCount(), 300);
  EXPECT_EQ(window.findChild<QLabel*>("PageCountLabel")->text().trimmed(), "of 300");
}

TEST(PreviewWindow, KeepsOnlyTheDrawnPagesInSightAndAFew) {
  LazyPages document(60);
  PreviewWindow window(document, nullptr);
  window.show();
  QApplication::processEvents();
  PageView& view = window.View();
  // PageCount lays out all 60 pages at once, so ShowPage can jump to any of them without waiting
  // for the event loop.
  view.SetPageCount(document.PageCount());
  for (int page = 0; page < 60; page += 3) {
    view.ShowPage(page);
    (void)view.viewport()->grab();
  }
  // The loop stops at pages 0, 3, 6 and so on to 57, which makes 20 pages drawn. Holding at most 6
  // pictures afterwards proves that earlier ones were let go.
  EXPECT_GE(view.PagesDrawn(), 20);
  EXPECT_LE(view.PicturesHeld(), 6);
  EXPECT_EQ(view.CurrentPage(), 57);
}

TEST(ProgressDialog, GoesOnUntilTheKeeperCancels) {
  ProgressDialog progress("Journal Listing", "Printing", nullptr);
  // A total of 0 must not be taken for a finished or cancelled run.
  EXPECT_TRUE(progress.Advance(0, 0));
  EXPECT_TRUE(progress.Advance(1, 10));
  // Cancels through the dialog itself; the caller learns of it from the next Advance, which
  // returns false.
  progress.Dialog().cancel();
  EXPECT_FALSE(progress.Advance(2, 10));
}

}  // namespace
