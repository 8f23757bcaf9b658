// Pages laid out as they are needed: the walk knows only the pages asked
// for, any page laid out alone equals that page of one whole walk, the
// pages stay what they were when every page was laid out at once, and a
// report keeps only a few pages however long it is.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "support/temp_dir.h"
#include "ui/interaction/printable_document.h"
#include "ui/report/page_image.h"
#include "ui/report/paginator.h"
#include "ui/report/report.h"
#include "ui/report/report_fixture.h"
#include "ui/report/report_painter.h"
#include "ui/support/pictures.h"

namespace {

using testing_support::FilledBitmapBytes;
using testing_support::JournalReportFixture;
using testing_support::TempDir;

// Notes of the mixed journal: short ones, some of several lines, and one
// that runs over more than two pages.
std::string Notes(int row) {
  std::string notes;
  if (row == 20) {
    for (int w = 0; notes.size() < 9000; ++w) notes += "long" + std::to_string(w) + (w % 40 == 39 ? "\r\n" : " ");
  } else if (row % 7 == 3) {
    for (int w = 0; w < 45; ++w) notes += "word" + std::to_string(w) + " ";
  } else {
    notes = "Short note " + std::to_string(row);
  }
  return notes;
}

void FillMixedJournal(JournalReportFixture& fx, int rows) {
  for (int i = 0; i < rows; ++i) {
    fx.AddEntry(i, "Cat" + std::to_string(i % 5), "Entry " + std::to_string(i), Notes(i));
  }
  fx.data->Open();
}

// Everything a page holds, where it holds it.
std::vector<std::string> Describe(const ReportPage& page) {
  std::vector<std::string> items;
  for (const PlacedText& t : page.texts) {
    items.push_back(QStringLiteral("text %1,%2 w%3: %4")
                        .arg(t.position.x()).arg(t.position.y()).arg(t.width).arg(t.text)
                        .toStdString());
  }
  for (const PlacedLine& l : page.lines) {
    items.push_back(QStringLiteral("line %1-%2 at %3").arg(l.x1).arg(l.x2).arg(l.y).toStdString());
  }
  for (const PlacedPicture& p : page.pictures) {
    items.push_back(QStringLiteral("picture %1,%2 %3x%4 of %5 bytes")
                        .arg(p.rect.x()).arg(p.rect.y()).arg(p.rect.width()).arg(p.rect.height())
                        .arg(p.bytes.size())
                        .toStdString());
  }
  return items;
}

TEST(PageWalk, KnowsOnlyThePagesAskedForUntilTheLastIsReached) {
  JournalReportFixture fx;
  FillMixedJournal(fx, 60);
  const ReportLayout layout = fx.JournalLayout();
  Paginator walk(layout);
  EXPECT_EQ(walk.LayOutPages(1), 1);
  EXPECT_FALSE(walk.Complete());
  EXPECT_EQ(walk.LayOutPages(3), 3);
  EXPECT_FALSE(walk.Complete());
  const int all = walk.LayOutPages(1000);
  EXPECT_TRUE(walk.Complete());
  EXPECT_EQ(walk.LayOutPages(all + 5), all);
  EXPECT_THROW(walk.Page(all), Exception);
}

TEST(PageWalk, LaysOutAnyPageAloneAsOneWholeWalkDoes) {
  JournalReportFixture fx;
  FillMixedJournal(fx, 60);
  const ReportLayout layout = fx.JournalLayout();
  Paginator whole(layout);
  const int count = whole.LayOutPages(1000);
  std::vector<std::vector<std::string>> in_order;
  for (int i = 0; i < count; ++i) in_order.push_back(Describe(whole.Page(i)));

  // Backwards and hopping, on a walk that laid out only what it was asked.
  Paginator hopping(layout);
  for (int i : {3, 1, count - 1, 0, 4, 2}) {
    ASSERT_GE(hopping.LayOutPages(i + 1), i + 1);
    EXPECT_EQ(Describe(hopping.Page(i)), in_order[static_cast<size_t>(i)]) << "page " << i + 1;
  }
  for (int i = count - 1; i >= 0; --i) {
    EXPECT_EQ(Describe(hopping.Page(i)), in_order[static_cast<size_t>(i)]) << "page " << i + 1;
  }
}

TEST(PageWalk, KeepsThePagesThatOneWalkOfEveryRowGaveBefore) {
  // Each page's number of texts and lines and the entries it shows, as the
  // listings printed them when every page was laid out at once.
  struct Page {
    size_t texts;
    size_t lines;
    const char* entries;
  };
  const Page before[] = {
      {97, 11, "0 1 2 3 4 5 6 7 8 9 10"},
      {76, 9, "11 12 13 14 15 16 17 18 19"},
      {66, 1, "20"},
      {59, 0, ""},
      {103, 12, "21 22 23 24 25 26 27 28 29 30 31 32"},
      {100, 12, "33 34 35 36 37 38 39 40 41 42 43 44"},
      {103, 12, "45 46 47 48 49 50 51 52 53 54 55 56"},
      {28, 3, "57 58 59"},
  };
  JournalReportFixture fx;
  FillMixedJournal(fx, 60);
  const std::vector<ReportPage> pages = Paginate(fx.JournalLayout());
  ASSERT_EQ(pages.size(), std::size(before));
  for (size_t p = 0; p < pages.size(); ++p) {
    QStringList entries;
    for (const PlacedText& t : pages[p].texts) {
      if (t.text.startsWith("Entry ")) entries << t.text.mid(6);
    }
    EXPECT_EQ(pages[p].texts.size(), before[p].texts) << "page " << p + 1;
    EXPECT_EQ(pages[p].lines.size(), before[p].lines) << "page " << p + 1;
    EXPECT_EQ(entries.join(' '), QString::fromLatin1(before[p].entries)) << "page " << p + 1;
  }
}

TEST(PageWalk, MeasuresWithoutPicturesAndDrawsWithThem) {
  JournalReportFixture fx;
  for (int i = 0; i < 30; ++i) {
    fx.AddEntry(i, "Photo", "Entry " + std::to_string(i), "", FilledBitmapBytes(40, 30, Qt::red));
  }
  fx.data->Open();
  ReportLayout layout = fx.JournalLayout();
  layout.bands[1].AddDataPicture("Pic", QRect(568, 4, 60, 45));
  Paginator walk(layout);
  const int count = walk.LayOutPages(1000);
  ASSERT_GT(count, 2);
  const ReportPage last = walk.Page(count - 1);
  ASSERT_FALSE(last.pictures.empty());
  for (const PlacedPicture& picture : last.pictures) EXPECT_FALSE(picture.bytes.isEmpty());
}

// A journal with a picture on every entry: about three pages per ten rows.
struct PhotoJournal : JournalReportFixture {
  explicit PhotoJournal(int rows) {
    for (int i = 0; i < rows; ++i) {
      AddEntry(i, "Photo", "Entry " + std::to_string(i), Notes(i % 10),
               FilledBitmapBytes(160, 106, QColor::fromHsv(i * 7 % 360, 200, 200)));
    }
    data->Open();
  }
  ReportLayout Layout() {
    ReportLayout layout = JournalLayout();
    layout.bands[1].height = 288;
    layout.bands[1].AddDataPicture("Pic", QRect(32, 44, 281, 233));
    return layout;
  }
};

TEST(ReportMemory, KeepsAFewPagesHoweverLongTheListing) {
  TempDir folder;
  for (int rows : {6, 90}) {
    SCOPED_TRACE(rows);
    PhotoJournal fx(rows);
    Report report(fx.Layout());
    ASSERT_TRUE(report.SaveToPdf(QString::fromStdString(folder.Path("photos.pdf"))));
    EXPECT_GE(report.PageCount(), rows / 4);
    EXPECT_LE(report.PagesHeld(), 4);
  }
}

// Whether image has a dark pixel inside rect.
bool HasInk(const QImage& image, const QRect& rect) {
  for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y) {
    for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x) {
      if (qGray(image.pixel(x, y)) < 160) return true;
    }
  }
  return false;
}

TEST(ReportPainter, CutsATextOffAtItsBoxAndLetsAFixedTextRunOn) {
  ReportPage page;
  const QString wide(60, QLatin1Char('W'));
  page.texts.push_back({QPointF(10, 10), 16, wide, ReportFont{}, 100});  // a field 100 wide
  page.texts.push_back({QPointF(10, 40), 16, wide, ReportFont{}, 0});    // a fixed text
  QImage image(800, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintReportPage(page, painter);
  }
  EXPECT_TRUE(HasInk(image, QRect(10, 10, 100, 16)));
  EXPECT_FALSE(HasInk(image, QRect(111, 8, 689, 20)));
  EXPECT_TRUE(HasInk(image, QRect(111, 40, 689, 16)));
}

}  // namespace
