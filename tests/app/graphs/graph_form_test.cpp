// The category graphs: three charts over the grouped statements, run when
// the window shows and after an enlarged view closes; the enlarged print.
#include "../listings/journal_windows_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include <string>
#include <vector>

#include "app/graphs/generic_graph_form.h"
#include "classlib/dataset/dataset.h"
#include "ui/chart/bar_chart.h"
#include "ui/interaction/modal_result.h"
#include "support/qt/pdf_tools.h"

namespace app_testing {
namespace {

using testing_support::PdfInfo;
using testing_support::PdfText;

// Fills the journal tables, shows the graph window and reads the bars back from its three charts:
// entries, activities and links, each counted per category. The queries behind the charts live
// outside the window and stay open after it is gone, so fresh counts depend on the statements
// being run again at each showing and after an enlarged view closes. The failure tests have
// another process hold a table, and check how often the error is shown and which charts change.
// Rows are added before the showing that should count them.
class GraphFormTest : public JournalWindowsTest {
 protected:
  // The charts group by category alone, so these helpers vary only that and keep the name and
  // dates fixed.
  void AddEntry(const std::string& category) { Tables().AddEntry({"Entry", Day(2026, 12, 1), category, "", 1}); }
  void AddActivity(const std::string& category) {
    Tables().AddActivity({"Activity", Day(2026, 12, 1), category, Day(2026, 12, 8), false, "", 1});
  }
  void AddLink(const std::string& category) { Tables().AddLink({"Link", category, "https://example.com", "", "", 1}); }

  static QStringList Labels(const BarChart& chart) { return chart.Bars().labels; }
  static std::vector<double> Values(const BarChart& chart) { return chart.Bars().values; }
};

TEST_F(GraphFormTest, ShowingTheWindowChartsEachKindsCountPerCategory) {
  AddEntry("Purchases");
  AddEntry("Various / Other");
  AddEntry("Purchases");
  AddActivity("Tank Maintenance");
  for (const char* category : {"Various / Other", "Research", "Various / Other", "Tank Maintenance"}) {
    AddLink(category);
  }
  TGraphForm form(nullptr, Graphs());
  form.show();
  struct Case {
    int chart;
    QStringList labels;
    std::vector<double> values;
  };
  // Labels come back in alphabetical order, not in the order of adding: the four links begin with
  // "Various / Other", yet chart 3 starts with "Research", and the two "Various / Other" links
  // become one bar of 2.
  for (const Case& c : {Case{1, {"Purchases", "Various / Other"}, {2, 1}},
                        Case{2, {"Tank Maintenance"}, {1}},
                        Case{3, {"Research", "Tank Maintenance", "Various / Other"}, {1, 1, 2}}}) {
    SCOPED_TRACE(c.chart);
    EXPECT_EQ(Labels(*form.Chart(c.chart)), c.labels);
    EXPECT_EQ(Values(*form.Chart(c.chart)), c.values);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(GraphFormTest, AnEmptyTableGivesAChartWithoutBars) {
  AddEntry("Purchases");
  TGraphForm form(nullptr, Graphs());
  form.show();
  EXPECT_EQ(Values(*form.Chart(1)), std::vector<double>{1});
  EXPECT_TRUE(Values(*form.Chart(2)).empty());
  EXPECT_TRUE(Values(*form.Chart(3)).empty());
}

TEST_F(GraphFormTest, AnEntryWithoutCategoryIsABarWithAnEmptyLabel) {
  AddEntry("");
  AddEntry("Purchases");
  TGraphForm form(nullptr, Graphs());
  form.show();
  // The empty category forms a group of its own and sorts before "Purchases"; its row is not left
  // out of the count.
  EXPECT_EQ(Labels(*form.Chart(1)), (QStringList{"", "Purchases"}));
  EXPECT_EQ(Values(*form.Chart(1)), (std::vector<double>{1, 1}));
}

TEST_F(GraphFormTest, AFortyCharacterCategoryKeepsTheSmallChartInsideItsPanel) {
  const std::string category = "Water Quality Tests and Their Treatments";
  ASSERT_EQ(category.size(), 40u);
  AddEntry(category);
  AddEntry("Purchases");
  TGraphForm form(nullptr, Graphs());
  form.show();
  // Lets pending layout work finish before any geometry is read.
  QApplication::processEvents();
  BarChart& chart = *form.Chart(1);
  EXPECT_EQ(Labels(chart), (QStringList{"Purchases", QString::fromStdString(category)}));
  EXPECT_TRUE(chart.parentWidget()->rect().contains(chart.geometry())) << chart.width();
  // The long label must not widen the window either.
  EXPECT_EQ(form.width(), 627);
  const BarChartLayout layout = chart.Layout();
  EXPECT_GT(layout.plot.width(), 40);
  EXPECT_GT(layout.plot.height(), 40);
  // "Water..." sorts after "Purchases", so the long category has index 1. Its tool tip must give
  // the full name, however little of it the axis has room for.
  EXPECT_EQ(layout.ToolTipAt(layout.categories[1].Outline().boundingRect().center()),
            QString::fromStdString(category));
}

TEST_F(GraphFormTest, AnEntryAddedShowsInTheWindowOpenedAgainAndTheQueriesStayOpenBetween) {
  AddEntry("Purchases");
  {
    TGraphForm form(nullptr, Graphs());
    form.show();
  }
  // The first window is already destroyed here, so the queries do not depend on it. Because they
  // are still open, the second showing has to run them again to count 2 and not the 1 they held.
  for (int n = 1; n <= kGraphCount; ++n) EXPECT_TRUE(GraphQuery(n).Active()) << n;
  AddEntry("Purchases");
  TGraphForm form(nullptr, Graphs());
  form.show();
  EXPECT_EQ(Values(*form.Chart(1)), std::vector<double>{2});
}

TEST_F(GraphFormTest, TheEnlargedViewPrintsItsOneChartOnOnePage) {
  AddLink("Research");
  AddLink("Various / Other");
  TGraphForm form(nullptr, Graphs());
  form.show();
  ui_->ScriptDialog(
      [](QDialog& dialog) {
        // The cast is sound only because this script is tied to "GenericGraphForm".
        auto& view = static_cast<TGenericGraphForm&>(dialog);
        EXPECT_FALSE(view.Graph(3)->isHidden());
        EXPECT_TRUE(view.Graph(1)->isHidden());
        EXPECT_EQ(view.Graph(3)->Bars().labels, (QStringList{"Research", "Various / Other"}));
        // Printing has to leave the view open, which mrNone shows; only then is OK clicked to
        // close it. Any other result from the print button skips OK.
        return ScriptedInteraction::Clicking("PrintBut")(dialog) == mrNone
                   ? ScriptedInteraction::Clicking("OKBut")(dialog)
                   : mrNone;
      },
      "GenericGraphForm");
  form.Graph(3);
  const auto prints = CallsOf(Kind::Print);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints.front().title, "Internet Links");
  EXPECT_EQ(PdfInfo(prints.front().file, "Pages"), "1");
  const QString text = PdfText(prints.front().file);
  EXPECT_TRUE(text.contains("Internet Links") && text.contains("Research") && text.contains("Various / Other"))
      << text.toStdString();
}

TEST_F(GraphFormTest, ClosingTheEnlargedViewRunsTheStatementsAgain) {
  AddEntry("Purchases");
  TGraphForm form(nullptr, Graphs());
  form.show();
  ui_->ScriptDialog(
      [this](QDialog&) {
        // Added while the enlarged view is open, after the chart has counted 1. The 2 expected
        // below can only come from a run after the view closes.
        AddEntry("Purchases");
        return static_cast<int>(mrOk);
      },
      "GenericGraphForm");
  form.Graph(1);
  EXPECT_EQ(Values(*form.Chart(1)), std::vector<double>{2});
}

// A failing statement is shown once per showing: the window activated again
// when the box closes does not run it again.
TEST_F(GraphFormTest, AFailingStatementShowsOneBoxPerShowingNotOnePerActivation) {
  // Holding the entries' table makes the first statement fail as the window shows.
  HeldByAnotherProcess other(Tables().Path(1));
  TGraphForm form(nullptr, Graphs());
  form.show();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors().front().text.startsWith("Varnel Engine Error # ")) << Errors().front().text.toStdString();
  // Activation is delivered both as a direct event and by making the window active, three times
  // over, so a rerun on either path would add boxes.
  for (int i = 0; i < 3; ++i) {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
  }
  EXPECT_EQ(Errors().size(), 1u);
  // Hiding and showing again is a new showing, so the statement is tried once more and gives the
  // second box.
  form.hide();
  form.show();
  EXPECT_EQ(Errors().size(), 2u);
}

TEST_F(GraphFormTest, AFailingStatementEmptiesItsChartAndRunsNoLaterOne) {
  AddEntry("Purchases");
  AddActivity("Tank Maintenance");
  AddLink("Research");
  TGraphForm form(nullptr, Graphs());
  form.show();
  GraphQuery(2).Close();  // its statement lets go of the table
  {
    HeldByAnotherProcess other(Tables().Path(2));
    AddLink("Research");  // unseen unless the links' statement runs again
    // Called directly, so the failure reaches the test as an exception.
    EXPECT_THROW(form.PrepareData(), std::exception);
  }
  // The statements run in chart order, so the failure at 2 leaves chart 1 with its count, empties
  // chart 2 and stops before 3.
  EXPECT_EQ(Values(*form.Chart(1)), std::vector<double>{1});
  EXPECT_TRUE(Values(*form.Chart(2)).empty());
  EXPECT_FALSE(GraphQuery(2).Active());
  // Two links are stored by now; a rerun of the third statement would have given 2.
  EXPECT_EQ(Values(*form.Chart(3)), std::vector<double>{1});  // what its query held
}

}  // namespace
}  // namespace app_testing
