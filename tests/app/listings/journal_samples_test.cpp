// The Reports and Graphs buttons of the running journal over its first-run
// sample data: the five listings previewed, the three graphs drawn.
#include "../journal_start_fixture.h"  // first: the engine before Qt

#include <QDialog>
#include <QDir>
#include <QPushButton>

#include <vector>

#include "app/graphs/graph_form.h"
#include "app/listings/listings.h"
#include "text_order.h"
#include "ui/chart/bar_chart.h"
#include "ui/interaction/modal_result.h"
#include "support/qt/pdf_tools.h"

namespace app_testing {
namespace {

using JournalSamples = JournalStartTest;

using testing_support::PdfImageCount;
using testing_support::PdfInfo;
using testing_support::PdfText;

// The button is looked up by object name at any depth and must exist, as the pointer is used
// unchecked. The click runs its handler before returning, so a click that opens a modal dialog
// comes back only after the dialog has closed.
void Click(QWidget& window, const char* button) { window.findChild<QPushButton*>(button)->click(); }

TEST_F(JournalSamples, TheReportsButtonPreviewsTheFiveListingsOfTheSamples) {
  ASSERT_EQ(Run([&](TMainForm& form) {
              // The script has to be in place before the button is clicked, because the click
              // returns only once the scripted dialog is done.
              ui_->ScriptDialog(
                  [](QDialog& window) {
                    // Clicked in the order of kListings, which is therefore the order of the
                    // recorded previews and of the cases below.
                    for (const Listing& listing : kListings) Click(window, listing.button);
                    // Clicking() gives a callable; it is applied to the window at once, and its
                    // result becomes the dialog's answer.
                    return ScriptedInteraction::Clicking("OKBut")(window);
                  },
                  "ReportForm");
              Click(form, "ReportsBut");
            }),
            0);
  EXPECT_TRUE(Errors().empty()) << Errors().front().text.toStdString();
  const auto previews = ui_->CallsOf(Kind::Preview);
  // Stops the test on a wrong count, since the loop below indexes previews by case.
  ASSERT_EQ(previews.size(), 5u);
  struct Case {
    const char* title;
    std::vector<QString> in_order;
  };
  // Each case holds a listing's title and texts that must appear in its PDF in this order. The
  // dates come from the fixed clock (14 March, due 21 March) and, for photos, from the samples.
  // The photo and link names run alphabetically, so these two cases check the sorting too.
  const std::vector<Case> cases = {
      {"Zelvo Care & Maintenance Journal Listing",
       {"Journal Listing", "Date:", "3/14/2026", "Title:", "Category:", "Notes:", "Tarnwick Software Inc."}},
      {"Zelvo Care & Maintenance Activity Listing",
       {"Activity Listing", "3/14/2026", "Due:", "3/21/2026", "Change water in Aquarium", "Tank Maintenance",
        "In a tank without a filter", "In a tank with a filter"}},
      {"Zelvo Care & Maintenance Activity /To Do Listing",
       {"Activity / To Do Listing", "3/21/2026", "Change water in Aquarium"}},
      {"Zelvo Care & Maintenance Photo Album Listing",
       {"Lavender Zelvo Sample 1", "11/20/1999", "Fenwater Aquatics", "Pastel Blue Zelvo Sample 1",
        "Pastel Blue Zelvo Sample 2", "Pastel Blue Zelvo Sample 6", "Pastel Green Zelvo Sample 1",
        "Pink Zelvo Sample 1", "Purple Zelvo Sample 1", "Red Zelvo Sample 1", "Royal Zelvo Sample 1",
        "Steel Zelvo Sample 1", "Teal Zelvo Sample 3", "Teal Zelvo Sample 4"}},
      {"Zelvo Care & Maintenance Internet Link List",
       {"Download Other Interesting Software", "Provide Feedback on this Software", "Software Technical Support",
        "Software User Guide", "https://www.example.com/zelvo/userguide.html",
        "Start your own Internet Business! (Link 1 of 2)", "Start your own Internet Business! (Link 2 of 2)",
        "Tank Setup and Maintenance", "Zelvo Books -- Recommendations", "Zelvo Resources"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].title);
    EXPECT_EQ(previews[i].title, cases[i].title);
    // The title is checked twice: as handed to the preview and as stored in the PDF's own
    // properties.
    EXPECT_EQ(PdfInfo(previews[i].file, "Title"), cases[i].title);
    const QString text = PdfText(previews[i].file);
    EXPECT_TRUE(InOrder(text, cases[i].in_order)) << text.toStdString();
  }
  // Both entries have the same date and their order is left open, so they are searched for
  // separately and not through InOrder.
  const QString journal = PdfText(previews[0].file);
  EXPECT_TRUE(journal.contains("Purchased Zelvo Condo from Fenwater Aquatics") &&
              journal.contains("Installed Zelvo Care & Maintenance Software"));
  // One picture for each row: twelve photos here and nine links below.
  EXPECT_EQ(PdfImageCount(previews[3].file), 12);
  EXPECT_EQ(PdfImageCount(previews[4].file), 9);
  // The current directory is the test's folder, so a temporary table left behind by a listing
  // would be found here.
  EXPECT_TRUE(QDir(QDir::currentPath()).entryList({"TMP*"}, QDir::Files).isEmpty());
}

TEST_F(JournalSamples, TheGraphsButtonChartsTheSamplesPerCategory) {
  struct Bars {
    QStringList labels;
    std::vector<double> values;
  };
  // Filled with copies while the dialog is open, so the checks after the run do not touch the form
  // or its charts.
  std::vector<Bars> charts;
  ASSERT_EQ(Run([&](TMainForm& form) {
              ui_->ScriptDialog(
                  [&](QDialog& window) {
                    // The cast is unchecked and relies on the script being bound to "GraphForm".
                    auto& graphs = static_cast<TGraphForm&>(window);
                    // Charts are numbered from 1, while the vector they go into counts from 0.
                    for (int n = 1; n <= kGraphCount; ++n) {
                      charts.push_back({graphs.Chart(n)->Bars().labels, graphs.Chart(n)->Bars().values});
                    }
                    return ScriptedInteraction::Clicking("OKBut")(window);
                  },
                  "GraphForm");
              Click(form, "GraphsBut");
            }),
            0);
  EXPECT_TRUE(Errors().empty()) << Errors().front().text.toStdString();
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0].labels, (QStringList{"Purchases", "Various / Other"}));
  // One bar for each category, with its number of rows as the value: the two journal samples are
  // in different categories, so each bar is 1.
  EXPECT_EQ(charts[0].values, (std::vector<double>{1, 1}));
  EXPECT_EQ(charts[1].labels, (QStringList{"Tank Maintenance"}));
  EXPECT_EQ(charts[1].values, (std::vector<double>{1}));
  EXPECT_EQ(charts[2].labels, (QStringList{"Research", "Tank Maintenance", "Various / Other"}));
  // The values add up to the nine sample links: 1 + 1 + 7.
  EXPECT_EQ(charts[2].values, (std::vector<double>{1, 1, 7}));
}

}  // namespace
}  // namespace app_testing
