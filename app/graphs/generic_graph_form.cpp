/*
 * Builds the dialog with all the enlarged charts up front, each bound to its data source but
 * hidden. ShowGraph then reveals one of them together with the panel. The hidden flag is the only
 * record of the choice: PrintButClick reads it back to decide what to print.
 */
#include "app/graphs/generic_graph_form.h"

#include <QFrame>
#include <QPushButton>

#include "ui/chart/bar_chart.h"
#include "ui/guard/message_guard.h"
#include "ui/widgets/align.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/window_placement.h"

namespace {

constexpr int kClientWidth = 624;
constexpr int kClientHeight = 513;
constexpr int kButtonStripHeight = 41;

QWidget* ButtonStrip(QDialog* form) {
  auto* strip = Named(new QFrame(form), QStringLiteral("ButtonPanel"));
  strip->resize(kClientWidth, kButtonStripHeight);
  SetAlign(strip, Align::Bottom);
  return strip;
}

}  // namespace

TGenericGraphForm::TGenericGraphForm(QWidget* owner,
                                     const std::array<TDataSource*, kGraphCount>& sources)
    : QDialog(owner) {
  setObjectName(QStringLiteral("GenericGraphForm"));
  setWindowTitle(QStringLiteral("View/Print Graph"));
  setFont(DefaultFormFont());
  Named(new HeaderStrip(QStringLiteral("View/Print Graph"), this), QStringLiteral("HeaderPanel"));

  QWidget* strip = ButtonStrip(this);
  // The button pair is centred: Print spans 312 - 83 = 229 to 304 and OK 320 to 395, which leaves
  // 229 pixels on either side of 624.
  auto* print = Placed(new QPushButton(QStringLiteral("Print"), strip), QStringLiteral("PrintBut"),
                       kClientWidth / 2 - 83, 8, 75, 25);
  // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger printing.
  print->setAutoDefault(false);
  connect(print, &QPushButton::clicked, this, Guarded([this] { PrintButClick(); }));
  AddKindButton(strip, ButtonKind::Ok, QStringLiteral("OKBut"))
      ->setGeometry(kClientWidth / 2 + 8, 8, 75, 25);

  panel_ = Named(new QFrame(this), QStringLiteral("GraphPanel"));
  panel_->hide();
  SetAlign(panel_, Align::Client);
  for (int n = 1; n <= kGraphCount; ++n) {
    const CategoryGraph& graph = GraphOf(n);
    auto* chart = Named(new BarChart(panel_), QString::fromLatin1(graph.graph));
    // Hidden explicitly: without this, showing the panel would show every chart in it.
    chart->hide();
    chart->SetTitle(QString::fromLatin1(graph.title));
    chart->SetFields(QString::fromLatin1(kCategoryColumn), QString::fromLatin1(graph.value_column));
    chart->SetDataSource(sources[static_cast<size_t>(n - 1)]);
    graphs_[static_cast<size_t>(n - 1)] = chart;
  }
  PlaceCentred(this, kClientWidth, kClientHeight);
}

// Takes a chart out of hiding but puts none back, so one form serves one choice of n.
void TGenericGraphForm::ShowGraph(int n) {
  BarChart* chart = Graph(n);
  SetAlign(chart, Align::Client);
  chart->show();
  panel_->show();
}

void TGenericGraphForm::PrintButClick() {
  for (BarChart* chart : graphs_) {
    // isHidden() tests the chart's own flag, not whether it is on the screen, so the chosen chart
    // counts even while the form is not visible.
    if (!chart->isHidden()) chart->Print();
  }
}
