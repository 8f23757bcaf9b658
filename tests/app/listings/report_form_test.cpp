// The listings: each button runs its statement on its report query and
// previews its layout; the preview's PDF is read back with poppler-utils.
#include "journal_windows_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QPushButton>

#include <string>
#include <vector>

#include "app/listings/listing_layouts.h"
#include "classlib/dataset/dataset.h"
#include "text_order.h"
#include "support/qt/pdf_tools.h"

namespace app_testing {
namespace {

using testing_support::PdfImageCount;
using testing_support::PdfInfo;
using testing_support::PdfText;

// Clicks the report form's listing buttons and judges each result by the PDF handed to the
// scripted preview. A test fills the record tables, builds a TReportForm over the fixture's report
// queries, presses a button and reads the PDF's text, properties and image count back. The queries
// and the journal folder outlive each press, so tests on repeated or failing presses also check
// that the query is closed and no result table remains. Rows go in before the press, because the
// statement runs on the click.
class ReportFormTest : public JournalWindowsTest {
 protected:
  // Sample-like rows, inserted out of each listing's order.
  void AddSamples() {
    const JournalTables& t = Tables();
    // The 12/9 entry goes in before the 12/2 one, so the order expected of listing 1 cannot come
    // from insertion order.
    t.AddEntry({"Installed Zelvo Care & Maintenance Software", Day(2026, 12, 9), "Various / Other",
                "Downloaded from the maker's web site.", 2});
    t.AddEntry({"Purchased Zelvo Condo from Fenwater Aquatics", Day(2026, 12, 2), "Purchases",
                "Bought at the craft fair.", 1});
    // Entry dates and due dates both sort these three as filter, food, water, which is not the
    // order they are added in. The two-paragraph note lets listing 2 show that text after a blank
    // line still prints.
    t.AddActivity({"Change water in Aquarium", Day(2026, 12, 5), "Tank Maintenance",
                   Day(2026, 12, 12), false, "Every week without a filter.\r\n\r\nEvery month with one.", 1});
    t.AddActivity({"Clean the filter", Day(2026, 12, 1), "Tank Maintenance", Day(2026, 12, 3), true,
                   "Done early.", 2});
    t.AddActivity({"Buy food", Day(2026, 12, 3), "Feeding", Day(2026, 12, 8), false, "Flakes.", 3});
    // Counting down inserts the names in reverse. The leading zero makes text order equal number
    // order, "02" before "10", and the red part runs from 10 to 120, so no two pictures are alike.
    for (int i = 12; i >= 1; --i) {
      t.AddPhoto({"Zelvo Sample " + std::string(i < 10 ? "0" : "") + std::to_string(i), Day(1999, 11, 20),
                  "Photographs by Fenwater Aquatics.", BitmapBytes(QColor(10 * i, 90, 160)), i});
    }
    t.AddLink({"Tank Setup and Maintenance", "Tank Maintenance", "https://www.example.com/fenwater",
               "Press Browse to visit the page.", BitmapBytes(Qt::darkGreen), 9});
    t.AddLink({"Software User Guide", "Various / Other", "https://www.example.com/zelvo/userguide.html",
               "Press Browse to read the guide.", BitmapBytes(Qt::darkBlue), 2});
  }

  // Presses listing n's button; answers the preview's PDF ("" when none).
  QString Press(TReportForm& form, int n) {
    // The count taken before the click tells a new preview from an old one. If one preview exists
    // and the next press fails, the size stays 1, 1 > 1 is false, and the answer is "" rather than
    // the earlier file.
    const size_t before = CallsOf(Kind::Preview).size();
    form.findChild<QPushButton*>(ListingOf(n).button)->click();
    const auto previews = CallsOf(Kind::Preview);
    return previews.size() > before ? previews.back().file : QString();
  }
};

struct ListingCase {
  // One-based number, as ListingOf takes it.
  int listing;
  const char* title;
  std::vector<QString> in_order;  // heading, captions and values
};

TEST_F(ReportFormTest, EachListingPreviewsItsTitleHeadingCaptionsRowsInOrderAndFooter) {
  AddSamples();
  TReportForm form(nullptr, Reports());
  // InOrder looks for each text after the end of the last match, so other text may lie between but
  // a repeated value must occur again. In listing 2 the first 12/3/2026 is the due date of the
  // filter row and the second is the entry date of the food row.
  const std::vector<ListingCase> cases = {
      {1, "Zelvo Care & Maintenance Journal Listing",
       {"Zelvo Care & Maintenance", "Journal Listing", "Date:", "12/2/2026", "Title:",
        "Purchased Zelvo Condo from Fenwater Aquatics", "Category:", "Purchases", "Notes:",
        "Bought at the craft fair.", "12/9/2026", "Installed Zelvo Care & Maintenance Software"}},
      {2, "Zelvo Care & Maintenance Activity Listing",
       {"Activity Listing", "12/1/2026", "Due:", "12/3/2026", "Clean the filter", "12/3/2026", "Buy food",
        "12/5/2026", "Change water in Aquarium", "Every week without a filter.", "Every month with one."}},
      {3, "Zelvo Care & Maintenance Activity /To Do Listing",
       {"Activity / To Do Listing", "Buy food", "Change water in Aquarium"}},
      {4, "Zelvo Care & Maintenance Photo Album Listing",
       {"Photo Album Listing", "Name:", "Zelvo Sample 01", "Date:", "11/20/1999", "Notes:",
        "Photographs by Fenwater Aquatics.", "Zelvo Sample 02"}},
      {5, "Zelvo Care & Maintenance Internet Link List",
       {"Internet Link List", "Name:", "Software User Guide", "URL:",
        "https://www.example.com/zelvo/userguide.html", "Notes:", "Press Browse to read the guide.",
        "Tank Setup and Maintenance"}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.listing);
    const QString pdf = Press(form, c.listing);
    // Stops here when no preview came, since the checks below need a PDF to read.
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(CallsOf(Kind::Preview).back().title, QString::fromLatin1(c.title));
    EXPECT_EQ(PdfInfo(pdf, "Title"), QString::fromLatin1(c.title));
    EXPECT_TRUE(PdfInfo(pdf, "Page size").contains("letter")) << PdfInfo(pdf, "Page size").toStdString();
    const QString first_page = PdfText(pdf, 1);
    EXPECT_TRUE(InOrder(PdfText(pdf), c.in_order)) << PdfText(pdf).toStdString();
    // White space in the footer is collapsed and its first 40 characters are sought. Looking at
    // page 1 alone proves that the footer does not wait for the last page.
    EXPECT_TRUE(first_page.contains(QString::fromLatin1(kListingFooter).simplified().left(40)))
        << first_page.toStdString();
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReportFormTest, ToDoListingShowsOnlyOpenActivitiesEarliestDueFirst) {
  AddSamples();
  TReportForm form(nullptr, Reports());
  const QString text = PdfText(Press(form, 3));
  // Each due date stands before its title, so a match also ties the date to the right row.
  EXPECT_TRUE(InOrder(text, {"12/8/2026", "Buy food", "12/12/2026", "Change water in Aquarium"}))
      << text.toStdString();
  // The finished activity is due 12/3, before both others, and would head the list if it were not
  // filtered out.
  EXPECT_FALSE(text.contains("Clean the filter"));
}

TEST_F(ReportFormTest, PhotoListingEmbedsEveryPhotograph) {
  AddSamples();
  TReportForm form(nullptr, Reports());
  const QString pdf = Press(form, 4);
  EXPECT_EQ(PdfImageCount(pdf), 12);
  EXPECT_GE(PdfInfo(pdf, "Pages").toInt(), 3);  // 288-pixel bands, a few per page
}

TEST_F(ReportFormTest, PressingAListingTwiceShowsARowAddedBetweenAndLeavesNoResultTable) {
  AddSamples();
  TReportForm form(nullptr, Reports());
  // Without this check the second press would prove nothing, as the row might have been there all
  // along.
  EXPECT_FALSE(PdfText(Press(form, 1)).contains("Fed the fish"));
  EXPECT_TRUE(ResultTables().isEmpty()) << ResultTables().join(' ').toStdString();
  Tables().AddEntry({"Fed the fish", Day(2026, 12, 10), "Feeding", "Flakes.", 3});
  EXPECT_TRUE(PdfText(Press(form, 1)).contains("Fed the fish"));
  EXPECT_FALSE(ReportQueryOf(ReportQuery::Type1).Active());
  EXPECT_TRUE(ResultTables().isEmpty()) << ResultTables().join(' ').toStdString();
}

TEST_F(ReportFormTest, AnEmptyTableGivesTheTitleAndTheFooterOnly) {
  TReportForm form(nullptr, Reports());
  const QString pdf = Press(form, 1);
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
  const QString text = PdfText(pdf);
  EXPECT_TRUE(InOrder(text, {"Journal Listing", "Tarnwick Software Inc."})) << text.toStdString();
  // The caption is printed with each row, so its absence shows that no detail band was produced
  // for the empty table.
  EXPECT_FALSE(text.contains("Date:"));
}

TEST_F(ReportFormTest, APictureOfCorruptBytesPrintsAnEmptyFrame) {
  // The bytes open with "BM", the signature of a bitmap file, so a look at the first two bytes
  // would accept them and the failure comes in decoding.
  Tables().AddPhoto({"Damaged Sample", Day(1999, 11, 20), "Its picture is unreadable.", "BM not a bitmap", 1});
  TReportForm form(nullptr, Reports());
  const QString pdf = Press(form, 4);
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(PdfText(pdf).contains("Damaged Sample"));
  EXPECT_EQ(PdfImageCount(pdf), 0);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ReportFormTest, AnErrorWhileTheQueryOpensShowsOneBoxAndLeavesTheQueryClosed) {
  AddSamples();
  TReportForm form(nullptr, Reports());
  {
    // The constructor returns once the child has reported the table open, so the press is sure to
    // meet the lock. The closing brace ends the child and waits for it, which frees the table for
    // the last press.
    HeldByAnotherProcess other(Tables().Path(2));
    EXPECT_TRUE(Press(form, 2).isEmpty());
  }
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors().front().text.startsWith("Varnel Engine Error # ")) << Errors().front().text.toStdString();
  EXPECT_FALSE(ReportQueryOf(ReportQuery::Type2).Active());
  EXPECT_FALSE(Press(form, 2).isEmpty());  // the table free again, the listing runs
}

TEST_F(ReportFormTest, AnErrorWhileTheListingPrintsClosesTheQueryAndLeavesNoResultTable) {
  // A journal table without the listing's other fields: the statement runs,
  // the first detail band fails.
  const std::string path = Tables().Path(1);
  for (const char* extension : {".DAT", ".IDX", ".BLB"}) {
    std::filesystem::remove(path.substr(0, path.size() - 4) + extension);
  }
  testing_support::TableSchema()
      .Field("RecordNum", fcInteger, 0, fsAutoInc)
      .Field("JournalDate", fcDate)
      .Primary({1})
      .Create(path);
  // One row is needed: an empty table prints no detail band, and the listing would then succeed.
  testing_support::EngineRows(path).Insert({{2, Day(2026, 12, 1)}});
  TReportForm form(nullptr, Reports());
  EXPECT_TRUE(Press(form, 1).isEmpty());
  ASSERT_EQ(Errors().size(), 1u);
  // The failure comes while the query is open, so this holds only if the error path closes it too.
  EXPECT_FALSE(ReportQueryOf(ReportQuery::Type1).Active());
  EXPECT_TRUE(ResultTables().isEmpty()) << ResultTables().join(' ').toStdString();
}

}  // namespace
}  // namespace app_testing
