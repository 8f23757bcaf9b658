// The bar chart as an X server shows it, in a small panel of the graph
// window and in the enlarged view, while its data changes: the screen holds
// what a fresh drawing of the chart holds (no label of an earlier drawing
// left behind, none written twice) and no text covers another with the
// display's own fonts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>

#include <memory>
#include <vector>

#include "support/qt/on_screen.h"
#include "ui/chart/bar_chart.h"
#include "ui/chart/chart_cases.h"
#include "ui/support/memory_data.h"

namespace {

using testing_support::DifferingPixels;
using testing_support::FreshPixels;
using testing_support::PaintCount;
using testing_support::ScreenPixels;

// A grouped count's answer holding bars.
struct Answer : testing_support::MemoryData<> {
  explicit Answer(const BarChartData& bars)
      : MemoryData({{"category", ftString, 40}, {"Count Of type1num", ftInteger}}) {
    for (int i = 0; i < bars.labels.size(); ++i) {
      data->AddRow({Variant(bars.labels[i].toStdString()), Variant(static_cast<int>(bars.values[static_cast<size_t>(i)]))});
    }
    data->Open();
  }
};

BarChart* ChartIn(QWidget* window, QRect frame_geometry) {
  auto* frame = new QFrame(window);
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setGeometry(frame_geometry);
  auto* chart = new BarChart(frame);
  chart->setGeometry(frame->contentsRect());
  chart->SetTitle("Journal Entries");
  chart->SetFields("category", "Count Of type1num");
  return chart;
}

TEST(BarChartOnScreen, ShowsWhatAFreshDrawingShowsWithNoTextOverAnother) {
  std::vector<std::unique_ptr<Answer>> answers;
  QWidget window;
  window.resize(660, 660);
  BarChart* small = ChartIn(&window, QRect(10, 10, 185, 161));
  BarChart* large = ChartIn(&window, QRect(10, 180, 628, 451));
  PaintCount small_paints(*small);
  PaintCount large_paints(*large);
  window.show();
  testing_support::WaitUntilExposed(window);

  for (const chart_cases::Case& c : chart_cases::Cases()) {
    if (c.size != chart_cases::kSmallChart) continue;
    SCOPED_TRACE(c.name);
    const int small_before = small_paints.Count();
    const int large_before = large_paints.Count();
    answers.push_back(std::make_unique<Answer>(c.bars));
    small->SetDataSource(answers.back()->source);
    large->SetDataSource(answers.back()->source);
    small_paints.WaitBeyond(small_before);
    large_paints.WaitBeyond(large_before);
    for (BarChart* chart : {small, large}) {
      SCOPED_TRACE(chart == small ? "small" : "enlarged");
      EXPECT_EQ(chart->Bars().values, c.bars.values);
      EXPECT_EQ(testing_support::Overlaps(chart->Layout()), QStringList());
      EXPECT_LE(DifferingPixels(ScreenPixels(*chart), FreshPixels(*chart)), 8);
    }
  }
}

}  // namespace
