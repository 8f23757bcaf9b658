// The graph window and its enlarged view as an X server shows them, over
// entries in the eight categories: the screen holds what a fresh drawing of
// each chart holds (no label of an earlier drawing left behind, none written
// twice) and no text of a chart covers another with the display's fonts.
#include "app/listings/journal_windows_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QDialog>

#include "app/graphs/generic_graph_form.h"
#include "app/views/category_list.h"
#include "support/qt/chart_overlaps.h"
#include "support/qt/on_screen.h"
#include "ui/chart/bar_chart.h"
#include "ui/interaction/modal_result.h"

namespace app_testing {
namespace {

using testing_support::DifferingPixels;
using testing_support::FreshPixels;
using testing_support::ScreenPixels;

using GraphWindowOnScreen = JournalWindowsTest;

void ExpectDrawnOnScreen(BarChart& chart) {
  SCOPED_TRACE(chart.objectName().toStdString());
  EXPECT_EQ(testing_support::Overlaps(chart.Layout()), QStringList());
  EXPECT_LE(DifferingPixels(ScreenPixels(chart), FreshPixels(chart)), 8);
}

TEST_F(GraphWindowOnScreen, DrawsEveryChartWithNoTextOverAnother) {
  const QStringList categories = CategoryList();
  for (int i = 0; i < categories.size(); ++i) {
    for (int n = 0; n <= 3 * i; ++n) {
      Tables().AddEntry({"Entry", Day(2026, 12, 1), categories[i].toStdString(), "", 1000 + n});
      Tables().AddLink({"Link", categories[i].toStdString(), "https://example.com", "", "", 1000 + n});
    }
  }
  Tables().AddActivity({"Activity", Day(2026, 12, 1), "Tank Maintenance", Day(2026, 12, 8), false, "", 1});
  TGraphForm form(nullptr, Graphs());
  form.show();
  testing_support::WaitUntilExposed(form);
  for (int n = 1; n <= kGraphCount; ++n) {
    ASSERT_EQ(form.Chart(n)->Bars().labels.size(), n == 2 ? 1 : 8);
    ExpectDrawnOnScreen(*form.Chart(n));
  }
  ui_->ScriptDialog(
      [](QDialog& dialog) {
        testing_support::WaitUntilExposed(dialog);
        ExpectDrawnOnScreen(*static_cast<TGenericGraphForm&>(dialog).Graph(1));
        return static_cast<int>(mrOk);
      },
      "GenericGraphForm");
  form.Graph(1);
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace app_testing
