/*
 * Checks a bar chart at two levels: as a widget bound to a dataset, and as a pure layout computed
 * from a rectangle, a title and a set of bars. The widget tests share a fixture that feeds rows
 * through an in-memory dataset, then read back the chart's bars and layout or send it mouse, hover
 * and print requests. The layout tests run over a shared list of named cases and need no widget.
 * They measure text outlines and bar rectangles, in coordinates where y grows downwards, so
 * "above" means a smaller y.
 */
#include "ui/chart/bar_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <set>

#include "support/test_interaction.h"
#include "support/qt/gestures.h"
#include "ui/chart/chart_cases.h"
#include "ui/support/memory_data.h"
#include "support/qt/pdf_tools.h"

namespace {

using testing_support::PdfInfo;
using testing_support::PdfText;
using testing_support::TestInteraction;

// The answer of a grouped count: one row per category.
struct CountFixture : testing_support::MemoryData<> {
  // Title, fields and size are set here but the data source is not, so a test can bind the chart
  // before or after the dataset opens.
  CountFixture() : MemoryData({{"category", ftString, 40}, {"Count Of type1num", ftInteger}}) {
    chart.SetTitle("Journal Entries");
    chart.SetFields("category", "Count Of type1num");
    chart.resize(chart_cases::kSmallChart);
  }
  void Add(const std::string& category, int count) {
    // An empty category is stored as Null, not as an empty string. The test of empty labels
    // depends on this.
    data->AddRow({category.empty() ? Variant::Null() : Variant(category), Variant(count)});
  }
  // Adds rows (category, count), opens the answer and binds the chart to it.
  void Show(const std::vector<std::pair<std::string, int>>& rows) {
    // Rows go in while the dataset is still closed, and the chart is bound only once it is open,
    // so it has to pick up rows that are already there.
    for (const auto& [category, count] : rows) Add(category, count);
    data->Open();
    chart.SetDataSource(source);
  }

  BarChart chart;
};

TEST(BarChart, ShowsOneBarPerRowInOrderWithItsValueWrittenAboveIt) {
  CountFixture fx;
  fx.Show({{"Feeding", 3}, {"Water Change", 7}, {"Other", 1}});
  EXPECT_EQ(fx.chart.Bars().labels, QStringList({"Feeding", "Water Change", "Other"}));
  EXPECT_EQ(fx.chart.Bars().values, std::vector<double>({3, 7, 1}));
  const BarChartLayout layout = fx.chart.Layout();
  ASSERT_EQ(layout.bars.size(), 3u);
  EXPECT_EQ(layout.title.text, "Journal Entries");
  EXPECT_GT(layout.top, 7);  // room for the tallest bar's value
  // Heights must be in proportion to the values, here 7 to 3 or about 2.33, which holds only when
  // the bars grow from a baseline of zero.
  EXPECT_NEAR(layout.bars[1].height() / layout.bars[0].height(), 7.0 / 3.0, 0.01);
  for (size_t i = 0; i < 3; ++i) {
    // For the last bar the index stays at i, so it is compared with itself, which asks only that
    // its width is positive.
    EXPECT_LT(layout.bars[i].left(), layout.bars[i + 1 < 3 ? i + 1 : i].right());
    EXPECT_EQ(layout.values[i].text, QString::number(fx.chart.Bars().values[i]));
    // The lower edge of the written value may touch the top of its bar but not go below it.
    EXPECT_LE(layout.values[i].Outline().boundingRect().bottom(), layout.bars[i].top());
    EXPECT_EQ(layout.categories[i].whole, fx.chart.Bars().labels[i]);
    EXPECT_FALSE(layout.categories[i].Shortened()) << layout.categories[i].text.toStdString();
  }
}

TEST(BarChart, FollowsItsDatasetThroughCloseAndReopen) {
  CountFixture fx;
  // Binds before the dataset opens, the reverse of Show, so every later change must reach the
  // chart through the dataset's own opening and closing.
  fx.chart.SetDataSource(fx.source);
  EXPECT_TRUE(fx.chart.Bars().labels.isEmpty());  // closed: no bars
  fx.data->Open();
  EXPECT_TRUE(fx.chart.Bars().values.empty());  // empty answer: no bars
  fx.data->Close();
  fx.Add("Feeding", 1);
  fx.data->Open();
  EXPECT_EQ(fx.chart.Bars().values, std::vector<double>({1}));  // used once: a bar of 1
  EXPECT_EQ(fx.chart.Bars().labels, QStringList({"Feeding"}));
  fx.data->Close();
  EXPECT_TRUE(fx.chart.Bars().values.empty());
  // The layout is asked as well as the bars, so that bars from the earlier opening cannot stay on
  // display.
  EXPECT_TRUE(fx.chart.Layout().bars.empty());
}

TEST(BarChart, KeepsEveryBarWhenLabelsAreEmptyOrRepeated) {
  CountFixture fx;
  // Bars follow rows, not names: the two "Feeding" rows stay separate with 4 and 5 and are not
  // summed to 9, and the Null category keeps its place with an empty label.
  fx.Show({{"", 2}, {"Feeding", 4}, {"Feeding", 5}});
  EXPECT_EQ(fx.chart.Bars().values, std::vector<double>({2, 4, 5}));
  EXPECT_EQ(fx.chart.Bars().labels, QStringList({"", "Feeding", "Feeding"}));
  EXPECT_EQ(fx.chart.Layout().bars.size(), 3u);
}

TEST(BarChart, HoveringAShortenedNameShowsItWhole) {
  CountFixture fx;
  const std::string name = "Water Quality Tests and Their Treatments";
  fx.Show({{name, 2}, {"Purchases", 1}});
  fx.chart.show();
  const BarChartLayout layout = fx.chart.Layout();
  // Both conditions make the hover meaningful: the name must be cut, and some of it must be drawn
  // for the pointer to rest on.
  ASSERT_TRUE(layout.categories[0].Shortened());
  ASSERT_TRUE(layout.categories[0].Written());
  const QPoint at = layout.categories[0].Outline().boundingRect().center().toPoint();
  QHelpEvent hover(QEvent::ToolTip, at, fx.chart.mapToGlobal(at));
  // sendEvent delivers the event before it returns, so the tooltip text can be read on the next
  // line without running an event loop.
  QApplication::sendEvent(&fx.chart, &hover);
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(name));
  // The tooltip belongs to the whole application and would otherwise still be showing when the
  // next test runs.
  QToolTip::hideText();
}

TEST(BarChart, EmitsClickedOnALeftClick) {
  CountFixture fx;
  int clicks = 0;
  QObject::connect(&fx.chart, &BarChart::Clicked, [&clicks] { ++clicks; });
  fx.chart.show();
  // The chart has no data source here, so the signal must come without any bar under the pointer.
  testing_support::Click(&fx.chart, QPointF(90, 80));
  EXPECT_EQ(clicks, 1);
}

TEST(BarChart, PrintsOnePageWithItsTitleAndWholeLabels) {
  CountFixture fx;
  fx.Show({{"Feeding", 3}, {"Water Change", 12}});
  // Has to exist before Print is called, since it is what records the print. It also owns the
  // folder of the PDF, so the file must be read while it lives.
  TestInteraction ui;
  fx.chart.Print();
  const auto prints = ui->CallsOf(ScriptedInteraction::CallKind::Print);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].title, "Journal Entries");
  EXPECT_EQ(PdfInfo(prints[0].file, "Pages"), "1");
  const QString text = PdfText(prints[0].file);
  for (const char* expected : {"Journal Entries", "Feeding", "Water Change", "12"}) {
    EXPECT_TRUE(text.contains(expected)) << expected << " in\n" << text.toStdString();
  }
  // A shortened label could end in three dots or in the single ellipsis character, so both are
  // ruled out.
  EXPECT_FALSE(text.contains("...") || text.contains(QStringLiteral("\u2026"))) << text.toStdString();
}

// Fault: in the small charts labels were cut to "Pur…" or "...", the axis's
// end labels were written over each other and eight values of "250" ran
// together.
TEST(BarChartLayout, WritesNoTextOverAnotherAndEveryTextInsideTheChart) {
  for (const chart_cases::Case& c : chart_cases::Cases()) {
    SCOPED_TRACE(c.name);
    const BarChartLayout layout = LayOutBarChart(QRectF(QPointF(0, 0), c.size), "Journal Entries", c.bars);
    EXPECT_EQ(testing_support::Overlaps(layout), QStringList());
    for (const ChartText* text : layout.WrittenTexts()) {
      // The chart area is widened by half a pixel on each side to allow for rounding in the text
      // outlines.
      EXPECT_TRUE(layout.area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text->Outline().boundingRect()))
          << text->text.toStdString();
    }
    QStringList ticks;
    for (const ChartText& label : layout.tick_labels) ticks << label.text;
    // removeDuplicates returns how many entries it removed, so 0 means that no two tick labels
    // read the same.
    EXPECT_EQ(ticks.removeDuplicates(), 0) << ticks.join(' ').toStdString();
    for (size_t i = 0; i < layout.bars.size(); ++i) {
      // A value may be left out when it does not fit. One that is written must lie between the top
      // of the plot and the top of its bar.
      if (layout.values[i].Written()) {
        EXPECT_LE(layout.values[i].Outline().boundingRect().bottom(), layout.bars[i].top() + 0.01);
        EXPECT_GE(layout.values[i].Outline().boundingRect().top(), layout.plot.top() - 0.01);
      }
    }
  }
}

TEST(BarChartLayout, SizesValuesToTheBarsAndSlantsOrShortensNamesOnlyWhereNeeded) {
  struct Expect {
    const char* name;
    bool values_written;  // every value written above its bar
    // A lower limit on the font size, not an exact one. It is not looked at when values_written is
    // false, as in the row with 0.
    int smallest_value_pixels;
    bool slanted;
    // A negative number means the count is not checked.
    int shortened;  // category labels not written whole
  };
  const Expect expectations[] = {
      {"small: journal samples", true, 9, false, 0},
      {"small: link samples", true, 9, false, 1},
      {"small: eight categories of 250", true, 7, true, -1},
      {"enlarged: eight categories of 250", true, 11, false, 0},
      {"enlarged: eight forty-character categories", true, 11, true, 8},
      {"small: twenty categories", false, 0, false, 20},
  };
  const auto cases = chart_cases::Cases();
  for (const Expect& e : expectations) {
    SCOPED_TRACE(e.name);
    const auto found = std::find_if(cases.begin(), cases.end(), [&](const chart_cases::Case& c) { return c.name == e.name; });
    // A case renamed in the shared list stops the test here, before the end iterator is
    // dereferenced.
    ASSERT_NE(found, cases.end());
    const BarChartLayout layout = LayOutBarChart(QRectF(QPointF(0, 0), found->size), "Journal Entries", found->bars);
    int shortened = 0;
    for (size_t i = 0; i < layout.bars.size(); ++i) {
      EXPECT_EQ(layout.values[i].Written(), e.values_written);
      if (e.values_written) {
        EXPECT_GE(layout.values[i].font.pixelSize(), e.smallest_value_pixels);
      }
      if (layout.categories[i].Shortened()) ++shortened;
      // What is not written whole shows on hover over the bar.
      if (!layout.values[i].Written() || layout.categories[i].Shortened()) {
        EXPECT_EQ(layout.ToolTipAt(layout.bars[i].center()),
                  found->bars.labels[static_cast<int>(i)] + ": " + ValueText(found->bars.values[i]));
      }
    }
    EXPECT_EQ(layout.slanted, e.slanted);
    if (e.shortened >= 0) {
      EXPECT_EQ(shortened, e.shortened);
    }
  }
}

// Fault: two categories sharing a long start both read "Tank Maint…", and
// ten of twelve alike but for their end read "Tank Maintenance Schedule F…".
TEST(BarChartLayout, NoTwoBarsOfDifferentNamesCarryTheSameLabel) {
  // Where every name has a label still.
  const std::set<std::string> all_written = {"small: nine categories, two sharing a long start",
                                             "small: two categories sharing a long start",
                                             "enlarged: twelve forty-character categories"};
  for (const chart_cases::Case& c : chart_cases::Cases()) {
    SCOPED_TRACE(c.name);
    const BarChartLayout layout = LayOutBarChart(QRectF(QPointF(0, 0), c.size), "Journal Entries", c.bars);
    for (size_t i = 0; i < layout.categories.size(); ++i) {
      const ChartText& label = layout.categories[i];
      // Only the cases named in all_written must label all their bars. Elsewhere a label may be
      // dropped for lack of room.
      EXPECT_TRUE(label.Written() || all_written.count(c.name) == 0) << label.whole.toStdString();
      if (label.Shortened()) {
        EXPECT_EQ(layout.ToolTipAt(layout.bars[i].center()), label.whole + ": " + ValueText(c.bars.values[i]));
      }
      // Looks only at earlier labels, so each pair is compared once: nine categories give 36
      // pairs.
      for (size_t j = 0; j < i; ++j) {
        const ChartText& other = layout.categories[j];
        // Bars with the same full name may carry the same label. The rule covers only different
        // names that would look alike once shortened.
        if (label.Written() && label.whole != other.whole) {
          EXPECT_NE(label.text, other.text) << label.whole.toStdString() << " / " << other.whole.toStdString();
        }
      }
    }
  }
}

}  // namespace
