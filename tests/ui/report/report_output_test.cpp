/*
 * Checks a Report in its finished forms: saved as a PDF, sent to preview or print, and drawn as an
 * image. The PDF tests read the file back for its title, page count, text and images. Preview and
 * print go to a scripted interaction that records each call with its file, so those tests create
 * it before asking for output. The image test looks for dark pixels instead.
 */
#include "ui/report/report.h"

#include <gtest/gtest.h>

#include <QImage>

#include "support/test_interaction.h"
#include "ui/report/page_image.h"
#include "ui/report/report_fixture.h"
#include "support/qt/pdf_tools.h"
#include "ui/support/pictures.h"

namespace {

using testing_support::FilledBitmapBytes;
using testing_support::JournalReportFixture;
using testing_support::PdfImageCount;
using testing_support::PdfInfo;
using testing_support::PdfText;
using testing_support::TestInteraction;
using Kind = ScriptedInteraction::CallKind;

// Whether needles stand in text in this order; a missing one is a failure.
bool InOrder(const QString& text, const QStringList& needles) {
  qsizetype from = 0;
  for (const QString& needle : needles) {
    from = text.indexOf(needle, from);
    if (from < 0) {
      ADD_FAILURE() << "missing or out of order: " << needle.toStdString();
      return false;
    }
    // Searching on from behind the match lets a needle listed twice, such as "Date:", stand for
    // two occurrences, and keeps "Water" from matching inside the "Water change" found just before
    // it.
    from += needle.size();
  }
  return true;
}

// report saved as a PDF into a temporary folder, kept while the object lives.
struct SavedPdf {
  explicit SavedPdf(Report& report) : path(QString::fromStdString(ui.folder().Path("report.pdf"))) {
    report.SaveToPdf(path);
  }
  // Must stay declared before path: members are built in declaration order, and path comes from
  // this object's folder.
  TestInteraction ui;
  QString path;
};

TEST(ReportPdf, HoldsTheTitleLetterPagesAndTheTextsInRowOrder) {
  JournalReportFixture fx;
  fx.AddEntry(0, "Feeding", "First feed", "Flakes twice a day");
  fx.AddEntry(5, "Water", "Water change", "Twenty percent");
  fx.data->Open();
  Report report(fx.JournalLayout());
  const SavedPdf pdf(report);
  const QString& path = pdf.path;
  EXPECT_EQ(PdfInfo(path, "Title"), "Zelvo Care & Maintenance Journal Listing");
  EXPECT_EQ(PdfInfo(path, "Pages"), "1");
  EXPECT_TRUE(PdfInfo(path, "Page size").startsWith("612 x 792 pts")) << PdfInfo(path, "Page size").toStdString();
  EXPECT_TRUE(InOrder(PdfText(path, 1),
                      {"Zelvo Care & Maintenance", "Journal Listing", "Date:", "1/1/2026",
                       "First feed", "Category:", "Feeding", "Flakes twice a day", "Date:",
                       "1/6/2026", "Water change", "Water", "Twenty percent",
                       "Zelvo Care & Maintenance Software -- Tarnwick Software Inc."}));
}

TEST(ReportPdf, HoldsOnlyWhatShowsOfATextCutAtItsBox) {
  JournalReportFixture fx;
  // The category's box is 109 pixels wide: "Zebras" lies wholly beyond it.
  fx.AddEntry(0, "Feeding Schedule Weekly Zebras", "First feed", "Flakes twice a day");
  fx.data->Open();
  Report report(fx.JournalLayout());
  // The temporary SavedPdf lives until the end of the full expression, so the file is still there
  // while its text is read.
  const QString text = PdfText(SavedPdf(report).path, 1);
  EXPECT_TRUE(InOrder(text, {"Category:", "Feeding Schedule", "Notes:", "Flakes twice a day"}));
  // The word has to be left out of the file itself; one merely hidden by clipping could still turn
  // up in the extracted text.
  EXPECT_FALSE(text.contains("Zebras")) << text.toStdString();
}

TEST(ReportPdf, EmbedsEachDecodablePictureAndLeavesACorruptOneEmpty) {
  JournalReportFixture fx;
  fx.AddEntry(0, "Photo", "Red", "", FilledBitmapBytes(40, 30, Qt::red));
  fx.AddEntry(1, "Photo", "Broken", "", "BM not a bitmap at all");
  fx.AddEntry(2, "Photo", "Blue", "", FilledBitmapBytes(40, 30, Qt::blue));
  fx.data->Open();
  ReportLayout layout = fx.JournalLayout();
  layout.bands[1].AddDataPicture("Pic", QRect(568, 4, 60, 45));
  Report report(layout);
  ASSERT_EQ(report.PageCount(), 1);
  // The corrupt picture keeps its place on the page, so three are laid out, yet only the two that
  // decode become images in the PDF.
  ASSERT_EQ(report.Page(0).pictures.size(), 3u);
  EXPECT_EQ(PdfImageCount(SavedPdf(report).path), 2);
}

TEST(ReportPreview, GoesThroughTheInteractionAndShowsTheRowsOfTheMoment) {
  JournalReportFixture fx;
  fx.AddEntry(0, "Feeding", "First feed", "Flakes");
  fx.data->Open();
  Report report(fx.JournalLayout());
  TestInteraction ui;
  report.Preview();
  // The same Report is shown twice with a row added in between, so the second preview passes only
  // if its pages are built from the dataset anew, not kept from the first.
  fx.data->Close();
  fx.AddEntry(1, "Water", "Added later", "Between the previews");
  fx.data->Open();
  report.Preview();
  const auto previews = ui->CallsOf(Kind::Preview);
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews[0].title, "Zelvo Care & Maintenance Journal Listing");
  EXPECT_EQ(PdfInfo(previews[0].file, "Title"), "Zelvo Care & Maintenance Journal Listing");
  EXPECT_FALSE(PdfText(previews[0].file).contains("Added later"));
  EXPECT_TRUE(PdfText(previews[1].file).contains("Added later"));
}

TEST(ReportPreview, CountsEveryPageOfALongListing) {
  JournalReportFixture fx;
  for (int i = 0; i < 40; ++i) fx.AddEntry(i, "Feeding", "Entry " + std::to_string(i), "Note");
  fx.data->Open();
  Report report(fx.JournalLayout());
  TestInteraction ui;
  report.Print();
  const auto prints = ui->CallsOf(Kind::Print);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(PdfInfo(prints[0].file, "Pages"), "4");
  for (int page = 1; page <= 4; ++page) {
    EXPECT_TRUE(PdfText(prints[0].file, page).contains("Tarnwick Software Inc.")) << page;
  }
  // Rows split 12, 13, 13 and 2 over the pages, which puts the last one on page four.
  EXPECT_TRUE(PdfText(prints[0].file, 4).contains("Entry 39"));
}

}  // namespace

namespace {

// Whether image has a dark pixel inside rect.
bool HasInk(const QImage& image, const QRect& rect) {
  // QRect's bottom and right are its last pixels inside, hence <=: a rectangle one pixel high is
  // scanned as one row. rect must lie within the image, as pixel() has no valid result outside it.
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

TEST(ReportPageImage, DrawsTheSheetWithTheBandsInsideTheMargins) {
  JournalReportFixture fx;
  fx.AddEntry(0, "Feeding", "First feed", "Flakes");
  fx.data->Open();
  Report report(fx.JournalLayout());
  const QImage page = PageImage(report, 0);
  ASSERT_EQ(page.size(), QSize(816, 1056));  // Letter at 96 dpi
  // At 96 dpi the half-inch margin is 48 pixels, so a design position shifts by 48 both ways: the
  // detail line at y 57 is drawn at 105.
  EXPECT_FALSE(HasInk(page, QRect(0, 0, 816, 48)));            // top margin
  EXPECT_TRUE(HasInk(page, QRect(48 + 280, 48 + 8, 180, 16)));  // "Zelvo Care & Maintenance"
  EXPECT_TRUE(HasInk(page, QRect(48 + 8, 48 + 57, 697, 1)));    // the detail band's line
  EXPECT_FALSE(HasInk(page, QRect(0, 1008, 816, 48)));          // bottom margin
}

}  // namespace
