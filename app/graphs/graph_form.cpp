/*
 * Shows the small category charts and opens an enlarged view on a click. BuildCharts links each
 * query to a data source and each source to a chart, so PrepareData only has to run the
 * statements. Graph lends the same sources to the enlarged form, runs it modally and then runs the
 * statements again. Queries, sources, charts and graph descriptions all share one index, n - 1.
 */
#include "app/graphs/graph_form.h"

#include <QFrame>
#include <QPushButton>
#include <QShowEvent>
#include <memory>

#include "app/data/datamodule.h"
#include "app/graphs/generic_graph_form.h"
#include "app/listings/run_statement.h"
#include "classlib/dataset/data_source.h"
#include "ui/chart/bar_chart.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/interaction.h"
#include "ui/widgets/align.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/status_bar.h"
#include "ui/widgets/window_placement.h"

namespace {

constexpr int kClientWidth = 627;
constexpr int kClientHeight = 337;
constexpr int kPanelWidth = 185;
constexpr int kPanelHeight = 161;
constexpr int kPanelTop = 48;
// Each panel starts 192 pixels after the one before: 185 of width and a gap of 7, as in 24 + 185 =
// 209 and then 216.
constexpr std::array<int, kGraphCount> kPanelLeft = {24, 216, 408};

}  // namespace

GraphQueries DataModuleGraphQueries() {
  // The third entry is Type4GraphQuery, matching the third graph's column "Count Of type4num"; the
  // order must stay that of kCategoryGraphs.
  return {Datamodule1->Type1GraphQuery, Datamodule1->Type2GraphQuery, Datamodule1->Type4GraphQuery};
}

TGraphForm::TGraphForm(QWidget* owner) : TGraphForm(owner, DataModuleGraphQueries()) {}

TGraphForm::TGraphForm(QWidget* owner, const GraphQueries& queries)
    : QDialog(owner), queries_(queries) {
  setObjectName(QStringLiteral("GraphForm"));
  setWindowTitle(QStringLiteral("View/Print Graphs"));
  setFont(DefaultFormFont());
  Named(new HeaderStrip(QStringLiteral("Select and Run Graph"), this),
        QStringLiteral("HeaderPanel"));
  BuildCharts();
  // Centred below the panels: x is (627 - 75) / 2 = 276 and y is 48 + 161 + 40 = 249.
  AddKindButton(this, ButtonKind::Ok, QStringLiteral("OKBut"))
      ->setGeometry((kClientWidth - 75) / 2, kPanelTop + kPanelHeight + 40, 75, 25);
  AddStatusBar(this, QStringLiteral("StatusBar1"));
  PlaceCentred(this, kClientWidth, kClientHeight);
}

// Defined here because unique_ptr needs the complete TDataSource to delete it, and the header only
// declares that class.
TGraphForm::~TGraphForm() = default;

void TGraphForm::BuildCharts() {
  for (int n = 1; n <= kGraphCount; ++n) {
    const size_t i = static_cast<size_t>(n - 1);
    sources_[i] = std::make_unique<TDataSource>(nullptr);
    sources_[i]->SetDataSet(QueryDataSet(queries_[i]));
    auto* panel = Placed(new QFrame(this), QStringLiteral("Panel%1").arg(n), kPanelLeft[i],
                         kPanelTop, kPanelWidth, kPanelHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const CategoryGraph& graph = GraphOf(n);
    auto* chart = Named(new BarChart(panel), QString::fromLatin1(graph.chart));
    chart->SetTitle(QString::fromLatin1(graph.title));
    chart->SetFields(QString::fromLatin1(kCategoryColumn), QString::fromLatin1(graph.value_column));
    chart->SetDataSource(sources_[i].get());
    SetAlign(chart, Align::Client);
    // n is captured by value, so each chart keeps its own number after the loop has moved on.
    connect(chart, &BarChart::Clicked, this, Guarded([this, n] { Graph(n); }));
    charts_[i] = chart;
  }
}

void TGraphForm::PrepareData() {
  for (int n = 1; n <= kGraphCount; ++n) {
    RunStatement(*queries_[static_cast<size_t>(n - 1)], GraphOf(n).sql);
  }
}

// The inner block destroys the enlarged view before PrepareData runs, so its charts are no longer
// there when the queries run again.
void TGraphForm::Graph(int n) {
  {
    // Borrowed pointers: both sizes of a chart read the same source, and the enlarged view needs
    // no query of its own.
    std::array<TDataSource*, kGraphCount> sources{};
    for (size_t i = 0; i < sources.size(); ++i) sources[i] = sources_[i].get();
    TGenericGraphForm view(this, sources);
    view.ShowGraph(n);
    CurrentInteraction().RunModal(view);
  }
  PrepareData();
}

void TGraphForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show made by the program runs the statements; restoring a minimised window does not.
  if (!event->spontaneous()) RunGuarded(nullptr, [this] { PrepareData(); });
}
