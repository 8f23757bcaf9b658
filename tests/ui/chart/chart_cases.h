// Charts at the sizes the journal draws them (a small panel of the graph
// window, the enlarged view, a printed page) over the data a keeper has:
// the sample entries, 2,000 entries in the eight categories, forty-character
// categories (twelve of them alike but for their end), categories sharing a
// long start, more categories than the list holds, large counts.
// Header-only.
#pragma once

#include <QSize>
#include <QStringList>

#include <string>
#include <vector>

#include "ui/chart/bar_chart_data.h"
#include "support/qt/chart_overlaps.h"
#include "ui/chart/bar_chart_layout.h"

namespace chart_cases {

// A small chart inside its framed 185 x 161 panel; the enlarged view's
// chart; the printable area of a landscape Letter page.
inline constexpr QSize kSmallChart(181, 157);
inline constexpr QSize kEnlargedChart(624, 447);
inline constexpr QSize kPrintedChart(960, 720);

inline const QStringList& EightCategories() {
  static const QStringList names = {"Fish Health",      "Feeding Habits", "Breeding Habits", "Plant Health",
                                    "Tank Maintenance", "Purchases",      "Research",        "Various / Other"};
  return names;
}

struct Case {
  std::string name;
  QSize size;
  BarChartData bars;
};

inline BarChartData Bars(const QStringList& labels, const std::vector<double>& values) { return {labels, values}; }

inline std::vector<Case> Cases() {
  QStringList forty;
  for (const QString& name : EightCategories()) forty << (name + " and " + name + " and " + name).left(40);
  QStringList twelve;
  std::vector<double> dozen;
  for (int i = 1; i <= 12; ++i) {
    twelve << QStringLiteral("Tank Maintenance Schedule For Tank No %1").arg(i, 2, 10, QLatin1Char('0'));
    dozen.push_back(i);
  }
  const QStringList nine = EightCategories() + QStringList{"Tank Maintenance Weekly"};
  QStringList twenty;
  std::vector<double> thousands;
  for (int i = 1; i <= 20; ++i) {
    twenty << QStringLiteral("Category %1").arg(i);
    thousands.push_back(1000 * i);
  }
  const std::vector<double> quarter(8, 250);
  const std::vector<double> mixed = {1000, 20, 250, 5, 640, 1, 90, 2000};
  std::vector<Case> cases = {
      {"small: journal samples", kSmallChart, Bars({"Purchases", "Various / Other"}, {1, 1})},
      {"small: link samples", kSmallChart, Bars({"Research", "Tank Maintenance", "Various / Other"}, {1, 1, 7})},
      {"small: eight categories of 250", kSmallChart, Bars(EightCategories(), quarter)},
      {"small: eight mixed counts", kSmallChart, Bars(EightCategories(), mixed)},
      {"small: eight forty-character categories", kSmallChart, Bars(forty, quarter)},
      {"small: twelve forty-character categories", kSmallChart, Bars(twelve, dozen)},
      {"small: nine categories, two sharing a long start", kSmallChart, Bars(nine, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"small: two categories sharing a long start", kSmallChart,
       Bars({"Tank Maintenance Weekly", "Tank Maintenance Monthly"}, {3, 4})},
      {"small: twenty categories", kSmallChart, Bars(twenty, thousands)},
      {"small: one bar of a million", kSmallChart, Bars({"Research"}, {1000000})},
      {"small: no bars", kSmallChart, Bars({}, {})},
      {"enlarged: eight categories of 250", kEnlargedChart, Bars(EightCategories(), quarter)},
      {"enlarged: eight forty-character categories", kEnlargedChart, Bars(forty, mixed)},
      {"enlarged: twelve forty-character categories", kEnlargedChart, Bars(twelve, dozen)},
      {"enlarged: twenty categories", kEnlargedChart, Bars(twenty, thousands)},
      {"printed: eight categories of 250", kPrintedChart, Bars(EightCategories(), quarter)},
  };
  return cases;
}

}  // namespace chart_cases
