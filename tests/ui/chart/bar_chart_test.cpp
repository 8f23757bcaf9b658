#include "ui/chart/bar_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QValueAxis>

#include "support/test_interaction.h"
#include "support/qt/gestures.h"
#include "ui/support/memory_data.h"
#include "support/qt/pdf_tools.h"

namespace {

using testing_support::PdfInfo;
using testing_support::PdfText;
using testing_support::TestInteraction;

// The answer of a grouped count: one row per category.
struct CountFixture : testing_support::MemoryData<> {
  CountFixture() : MemoryData({{"category", ftString, 30}, {"Count Of type1num", ftInteger}}) {
    chart.SetTitle("Journal Entries");
    chart.SetFields("category", "Count Of type1num");
    chart.resize(185, 161);
  }
  void Add(const std::string& category, int count) {
    data->AddRow({category.empty() ? Variant::Null() : Variant(category), Variant(count)});
  }
  // Adds rows (category, count), opens the answer and binds the chart to it.
  void Show(const std::vector<std::pair<std::string, int>>& rows) {
    for (const auto& [category, count] : rows) Add(category, count);
    data->Open();
    chart.SetDataSource(source);
  }

  BarChart chart;
};

std::vector<double> ValuesOf(const BarChart& chart) {
  std::vector<double> values;
  const QBarSet* set = chart.Series()->barSets().value(0);
  for (int i = 0; set != nullptr && i < set->count(); ++i) values.push_back(set->at(i));
  return values;
}

TEST(BarChart, ShowsOneRedBarPerRowWithItsLabelAndADarkValueLabelBelowTheAxisTop) {
  CountFixture fx;
  fx.Show({{"Feeding", 3}, {"Water Change", 7}, {"Other", 1}});
  EXPECT_EQ(fx.chart.CategoryAxis()->categories(),
            QStringList({"Feeding", "Water Change", "Other"}));
  EXPECT_EQ(ValuesOf(fx.chart), std::vector<double>({3, 7, 1}));
  QBarSet* set = fx.chart.Series()->barSets().at(0);
  EXPECT_EQ(set->color(), QColor(Qt::red));
  EXPECT_LT(set->labelColor().lightness(), 80);
  EXPECT_TRUE(fx.chart.Series()->isLabelsVisible());
  EXPECT_EQ(fx.chart.Series()->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
  EXPECT_GT(fx.chart.ValueAxis()->max(), 7);  // room for the tallest bar's label
  EXPECT_FALSE(fx.chart.chart()->legend()->isVisible());
  EXPECT_EQ(fx.chart.chart()->title(), "Journal Entries");
}

TEST(BarChart, FollowsItsDatasetThroughCloseAndReopen) {
  CountFixture fx;
  fx.chart.SetDataSource(fx.source);
  EXPECT_TRUE(fx.chart.Bars().labels.isEmpty());  // closed: no bars
  fx.data->Open();
  EXPECT_TRUE(ValuesOf(fx.chart).empty());  // empty answer: no bars
  fx.data->Close();
  fx.Add("Feeding", 1);
  fx.data->Open();
  EXPECT_EQ(ValuesOf(fx.chart), std::vector<double>({1}));  // used once: a bar of 1
  EXPECT_EQ(fx.chart.CategoryAxis()->categories(), QStringList({"Feeding"}));
  fx.data->Close();
  EXPECT_TRUE(ValuesOf(fx.chart).empty());
}

TEST(BarChart, KeepsEveryBarWhenLabelsAreEmptyOrRepeated) {
  CountFixture fx;
  fx.Show({{"", 2}, {"Feeding", 4}, {"Feeding", 5}});
  EXPECT_EQ(ValuesOf(fx.chart), std::vector<double>({2, 4, 5}));
  const QStringList categories = fx.chart.CategoryAxis()->categories();
  ASSERT_EQ(categories.size(), 3);
  EXPECT_EQ(categories[0], "");
  EXPECT_EQ(categories[1].trimmed(), "Feeding");
  EXPECT_EQ(categories[2].trimmed(), "Feeding");
}

TEST(BarChart, KeepsItsSizeWithALongCategoryLabel) {
  CountFixture fx;
  fx.Show({{std::string(40, 'L'), 2}});
  fx.chart.show();
  QApplication::processEvents();
  EXPECT_EQ(fx.chart.size(), QSize(185, 161));
  EXPECT_LE(fx.chart.chart()->size().width(), 185);
  EXPECT_GT(fx.chart.chart()->plotArea().width(), 0);
}

TEST(BarChart, EmitsClickedOnALeftClick) {
  CountFixture fx;
  int clicks = 0;
  QObject::connect(&fx.chart, &BarChart::Clicked, [&clicks] { ++clicks; });
  fx.chart.show();
  testing_support::Click(fx.chart.viewport(), QPointF(90, 80));
  EXPECT_EQ(clicks, 1);
}

TEST(BarChart, PrintsOnePageWithItsTitleAndWholeLabels) {
  CountFixture fx;
  fx.Show({{"Feeding", 3}, {"Water Change", 12}});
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
  EXPECT_FALSE(text.contains("...")) << text.toStdString();
}

}  // namespace
