// The listings' fields with the longest values their tables allow: nothing
// printed runs over its neighbour. A field that does not grow is cut off at
// its box, a growing one wraps inside its width, and a date prints whole.
#include "journal_windows_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <string>
#include <vector>

#include "app/listings/generic_report_form.h"
#include "app/listings/listing_layouts.h"
#include "app/listings/run_statement.h"
#include "ui/report/band_content.h"
#include "ui/report/report.h"

namespace app_testing {
namespace {

// Notes of many words with one word longer than any line.
std::string LongNotes() {
  std::string notes;
  for (int i = 0; i < 120; ++i) notes += "Wandering " + std::to_string(i) + " ";
  return notes + std::string(300, 'M') + " end";
}

class ListingFieldsTest : public JournalWindowsTest {
 protected:
  void AddLongestRows() {
    const std::string name(250, 'W');
    const std::string category(40, 'W');
    const std::string url = "https://www.example.com/" + std::string(250 - 24, 'w');
    const JournalTables& t = Tables();
    const int32_t date = Day(2028, 12, 28);
    t.AddEntry({name, date, category, LongNotes(), 1000});
    t.AddActivity({name, date, category, date, false, LongNotes(), 1000});
    t.AddPhoto({name, date, LongNotes(), BitmapBytes(Qt::darkRed), 1000});
    t.AddLink({name, category, url, LongNotes(), BitmapBytes(Qt::darkBlue), 1000});
  }
};

// The box a placed text covers on the page: its width, or the text's own
// when that is narrower (the whole text when it has no width).
QRectF DrawnBox(const PlacedText& text) {
  const qreal advance = QFontMetricsF(DrawnReportFont(text.font)).horizontalAdvance(text.text);
  const qreal width = text.width > 0 ? std::min(advance, text.width) : advance;
  return QRectF(text.position, QSizeF(width, text.height));
}

TEST_F(ListingFieldsTest, NothingRunsOverItsNeighbourWithTheLongestValues) {
  AddLongestRows();
  std::array<TDataSet*, kReportQueryCount> datasets{};
  for (size_t i = 0; i < datasets.size(); ++i) datasets[i] = QueryDataSet(Reports()[i]);
  TGenericReportForm layouts(nullptr, datasets);
  for (int n = 1; n <= kListingCount; ++n) {
    SCOPED_TRACE(n);
    const Listing& listing = ListingOf(n);
    TVarnelQuery& query = ReportQueryOf(listing.query);
    RunStatement(query, listing.sql);
    Report& report = layouts.Rep(n);
    report.Prepare();
    const ReportPage page = report.Page(0);
    query.Close();

    // The growing fields' lines fit their width; a date fits whole. A line
    // belongs to the field at its place in its band (which opens with a rule).
    const ReportBand& detail = *report.Layout().Band(BandKind::Detail);
    auto band_top = [&page](const PlacedText& text) {
      qreal top = 0;
      for (const PlacedLine& line : page.lines) {
        if (line.y <= text.position.y()) top = std::max(top, line.y);
      }
      return top;
    };
    for (const ReportDataText& field : detail.texts) {
      for (const PlacedText& text : page.texts) {
        if (text.position.x() != field.position.x() || text.width != field.width ||
            text.position.y() - band_top(text) < field.position.y()) {
          continue;
        }
        const qreal advance = QFontMetricsF(DrawnReportFont(text.font)).horizontalAdvance(text.text);
        if (field.grows || field.field.endsWith("Date")) {
          EXPECT_LE(advance, field.width + 0.5) << field.field.toStdString() << ": " << text.text.toStdString();
        }
      }
    }
    // No two texts cover the same place.
    for (size_t a = 0; a < page.texts.size(); ++a) {
      for (size_t b = a + 1; b < page.texts.size(); ++b) {
        const QRectF overlap = DrawnBox(page.texts[a]).intersected(DrawnBox(page.texts[b]));
        EXPECT_TRUE(overlap.width() < 0.5 || overlap.height() < 0.5)
            << page.texts[a].text.left(20).toStdString() << " over "
            << page.texts[b].text.left(20).toStdString();
      }
    }
  }
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace app_testing
