/*
 * Checks how Paginate turns a layout and its dataset into pages of placed texts, lines and
 * pictures. Each test opens the in-memory journal, paginates the fixture's layout or a changed
 * copy, and compares the outcome in design pixels inside the margins. An expected position is a
 * sum: the top of the band, the element's offset in it, and the lines added by growing texts.
 * Texts are looked up by exact match, so the strings here must equal those the layout prints.
 */
#include "ui/report/paginator.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>

#include "ui/report/band_content.h"
#include "ui/report/report_fixture.h"

namespace {

using testing_support::JournalReportFixture;

// The pointer reaches into page.texts, so it lasts only as long as the page. Of equal texts the
// first placed wins; null means none matches, which some tests use to prove absence.
const PlacedText* FindText(const ReportPage& page, const QString& text) {
  for (const PlacedText& placed : page.texts) {
    if (placed.text == text) return &placed;
  }
  return nullptr;
}

int CountText(const std::vector<ReportPage>& pages, const QString& text) {
  int count = 0;
  for (const ReportPage& page : pages) {
    for (const PlacedText& placed : page.texts) count += placed.text == text ? 1 : 0;
  }
  return count;
}

// What one more wrapped line adds: the default font's height rounded up to a whole pixel. The data
// texts of these layouts name no font of their own.
qreal LineHeight() { return std::ceil(QFontMetricsF(DrawnReportFont(ReportFont{})).height()); }

// Must equal the fixture's footer label character for character, four blanks included, since the
// lookups compare whole strings.
const QString kFooter =
    "Zelvo Care & Maintenance Software -- Tarnwick Software Inc.    www.example.com";

// Letter with half-inch margins: 960 design pixels high; the footer band is 40.
constexpr qreal kFooterTop = 920;

TEST(ReportPages, PlaceTheBandsOfPageOneAtTheirDesignPositions) {
  JournalReportFixture fx;
  fx.AddEntry(0, "Feeding", "First feed", "Flakes");
  fx.data->Open();
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  ASSERT_EQ(pages.size(), 1u);
  struct Case {
    QString text;
    QPointF at;
  };
  const Case cases[] = {
      {"Zelvo Care & Maintenance", {280, 8}},  // title band
      {"Journal Listing", {309, 26}},
      {"Date:", {8, 57 + 17}},  // detail band right below the title band
      {"1/1/2026", {68, 57 + 18}},
      {"Feeding", {68, 57 + 37}},
      {"First feed", {224, 57 + 20}},
      {"Flakes", {224, 57 + 38}},
      {kFooter, {128, kFooterTop + 24}},
  };
  for (const Case& c : cases) {
    const PlacedText* placed = FindText(pages[0], c.text);
    ASSERT_NE(placed, nullptr) << c.text.toStdString();
    EXPECT_EQ(placed->position, c.at) << c.text.toStdString();
  }
  ASSERT_EQ(pages[0].lines.size(), 1u);
  EXPECT_EQ(pages[0].lines[0].y, 57);
  EXPECT_EQ(pages[0].lines[0].x1, 8);
  EXPECT_EQ(pages[0].lines[0].x2, 705);
}

TEST(ReportPages, OfAnEmptyTableHoldTheTitleAndTheFooterOnly) {
  JournalReportFixture fx;
  fx.data->Open();
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].AllText(), "Zelvo Care & Maintenance\nJournal Listing\n" + kFooter);
  EXPECT_TRUE(pages[0].lines.empty());
}

TEST(ReportPages, BreakManyRowsOntoPagesWithTheFooterOnEachAndTheTitleOnTheFirst) {
  JournalReportFixture fx;
  // Twelve bands end at 57 + 12 * 69 = 885, and a thirteenth would reach 954, past 920. Pages one
  // to three take 12 + 13 + 13 = 38 rows, so the last two need a fourth page.
  for (int i = 0; i < 40; ++i) fx.AddEntry(i, "Feeding", "Entry " + std::to_string(i), "Note");
  fx.data->Open();
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  // 12 bands of 69 fit between the title (57) and the footer (920) of page 1,
  // 13 on each further page.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(CountText(pages, "Journal Listing"), 1);
  EXPECT_NE(FindText(pages[0], "Journal Listing"), nullptr);
  int entry = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    const PlacedText* footer = FindText(pages[p], kFooter);
    ASSERT_NE(footer, nullptr) << "page " << p + 1;
    EXPECT_EQ(footer->position.y(), kFooterTop + 24);
    // The line marks the top of its band, so adding 69 gives the band's bottom, which may touch
    // the footer but not enter it.
    for (const PlacedLine& line : pages[p].lines) EXPECT_LE(line.y + 69, kFooterTop);
    // The rows of each page follow on from the page before.
    while (entry < 40 && FindText(pages[p], "Entry " + QString::number(entry)) != nullptr) ++entry;
  }
  // The scan stops at the first entry a page lacks, so reaching 40 shows that no row was skipped
  // or put on an earlier page.
  EXPECT_EQ(entry, 40);
  EXPECT_EQ(CountText(pages, "Note"), 40);
  EXPECT_EQ(pages[1].lines.front().y, 0);  // a new page starts at its top
}

TEST(ReportPages, GrowADetailBandByTheLinesOfItsLongNotes) {
  JournalReportFixture fx;
  std::string details;
  while (details.size() < 3000) details += "care ";
  fx.AddEntry(0, "Water", "Long", details);
  fx.AddEntry(1, "Water", "After", "Short");
  fx.data->Open();
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  ASSERT_EQ(pages.size(), 1u);
  int notes_lines = 0;
  for (const PlacedText& text : pages[0].texts) notes_lines += text.text.startsWith("care") ? 1 : 0;
  ASSERT_GT(notes_lines, 5);
  // The next band starts below the grown one: 69 plus the added lines.
  ASSERT_EQ(pages[0].lines.size(), 2u);
  // The first line of the notes already fits in the 69, so six lines, say, add only five line
  // heights.
  EXPECT_EQ(pages[0].lines[1].y, 57 + 69 + (notes_lines - 1) * LineHeight());
  EXPECT_EQ(FindText(pages[0], "After")->position.y(), pages[0].lines[1].y + 20);
}

TEST(ReportPages, CarryNotesLongerThanAPageOverSeveralPagesWithEveryWordOnceInOrder) {
  JournalReportFixture fx;
  std::string details;
  int words = 0;
  for (; details.size() < 20000; ++words) {
    details += "w" + std::to_string(words) + (words % 50 == 49 ? "\r\n" : " ");
  }
  fx.AddEntry(0, "Water", "Huge", details);
  fx.AddEntry(1, "Water", "Next", "Short");
  fx.data->Open();
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  ASSERT_GT(pages.size(), 2u);
  QStringList printed;
  for (const ReportPage& page : pages) {
    for (const PlacedText& text : page.texts) {
      // The match is case-sensitive: the numbered words begin with a small w, while the category
      // "Water" does not and stays out of the count.
      if (text.text.startsWith('w') && text.text != "www") printed << text.text.split(' ');
      EXPECT_LE(text.position.y() + text.height, 960);
      if (text.text != kFooter) {
        EXPECT_LE(text.position.y() + text.height, kFooterTop);
      }
    }
    EXPECT_NE(FindText(page, kFooter), nullptr);
  }
  ASSERT_EQ(printed.size(), words);
  for (int i = 0; i < words; ++i) ASSERT_EQ(printed[i], "w" + QString::number(i));
  EXPECT_EQ(CountText(pages, "Next"), 1);
}

TEST(ReportPages, MoveElementsBelowAGrowingTextDownWithIt) {
  JournalReportFixture fx;
  fx.AddEntry(0, "c1\r\nc2", "Name", "one\r\ntwo\r\nthree");
  fx.data->Open();
  ReportLayout layout = fx.JournalLayout();
  // Index 1 is the detail band, between title and footer; the fresh one drops the fixture's
  // elements and its line.
  layout.bands[1] = ReportBand{};
  layout.bands[1].kind = BandKind::Detail;
  layout.bands[1].height = 136;
  layout.bands[1]
      .AddDataText("Details", 48, 36, 505, true)   // three lines
      .AddLabel("Notes:", 8, 59)                   // below it: moves two lines
      .AddDataText("JournalName", 48, 60, 505)     // below it: moves two lines
      .AddLabel("URL:", 8, 35)                     // beside it: stays
      .AddDataText("Category", 48, 84, 505, true)  // below it: moves, and grows a line
      .AddLabel("End", 8, 110)                     // below both: moves three lines
      .AddDataPicture("Pic", QRect(568, 16, 129, 113));  // beside it: stays
  const std::vector<ReportPage> pages = Paginate(layout);
  const qreal added = 2 * LineHeight();
  EXPECT_EQ(FindText(pages[0], "three")->position.y(), 57 + 36 + added);
  EXPECT_EQ(FindText(pages[0], "Notes:")->position.y(), 57 + 59 + added);
  // Its top at 35 lies just above the growing text's 36, so it doesn't count as below.
  EXPECT_EQ(FindText(pages[0], "URL:")->position.y(), 57 + 35);
  EXPECT_EQ(FindText(pages[0], "Name")->position.y(), 57 + 60 + added);
  // Category starts two lines lower and its own second line stands one further down, hence three
  // line heights in all.
  EXPECT_EQ(FindText(pages[0], "c2")->position.y(), 57 + 84 + added + LineHeight());
  EXPECT_EQ(FindText(pages[0], "End")->position.y(), 57 + 110 + added + LineHeight());
  ASSERT_EQ(pages[0].pictures.size(), 1u);
  EXPECT_EQ(pages[0].pictures[0].rect.top(), 57 + 16);
}

TEST(ReportPages, LeaveTheFooterOffTheLastPageAndTheHeaderOffTheFirstWhenAsked) {
  JournalReportFixture fx;
  for (int i = 0; i < 20; ++i) fx.AddEntry(i, "Feeding", "Entry", "Note");
  fx.data->Open();
  ReportLayout layout = fx.JournalLayout();
  layout.AddBand(BandKind::PageHeader, 20).AddLabel("Header", 0, 0);
  // With both options off, page one goes without the header and the last page without the footer.
  // The 20 rows split into 12 and 8, so each page shows one effect.
  layout.options = {false, false};
  const std::vector<ReportPage> pages = Paginate(layout);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(FindText(pages[0], "Header"), nullptr);
  EXPECT_NE(FindText(pages[1], "Header"), nullptr);
  EXPECT_NE(FindText(pages[0], kFooter), nullptr);
  EXPECT_EQ(FindText(pages[1], kFooter), nullptr);
}

TEST(ReportPages, KeepTheDatasetOnItsRow) {
  JournalReportFixture fx;
  for (int i = 0; i < 5; ++i) fx.AddEntry(i, "Feeding", "Entry " + std::to_string(i), "Note");
  fx.data->Open();
  // Paginating has to walk the rows, so it must bring the cursor back to the third row, "Entry 2",
  // and leave the controls enabled.
  fx.data->MoveBy(2);
  (void)Paginate(fx.JournalLayout());
  EXPECT_EQ(fx.data->FieldByName("JournalName")->AsString(), "Entry 2");
  EXPECT_FALSE(fx.data->ControlsDisabled());
}

}  // namespace
