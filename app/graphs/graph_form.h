// TGraphForm: "View/Print Graphs": a header strip, three framed panels side
// by side each filled by a small category chart (Type1Chart .. Type3Chart),
// an OK button that closes the window and an empty status bar. A click on a
// chart shows it enlarged in a TGenericGraphForm.
//
// The graph queries run when the window is shown and again when an enlarged
// view has closed; not on other activations, so an error box closing (which
// activates the window again) does not run a failing statement again.
// The queries are left open when the window closes.
//
// Every handler connected to a control or event runs inside the message
// guard; called directly, a handler throws what its work throws.
//
// Ownership: the queries are not owned and must outlive the window; the
// window owns the data sources its charts read.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

#include "app/graphs/category_graphs.h"

class BarChart;
class TDataSource;
class TVarnelQuery;

// The graph queries of journal entries, activities and links, in this order.
using GraphQueries = std::array<TVarnelQuery*, kGraphCount>;

// The data module's graph queries (Type1GraphQuery, Type2GraphQuery,
// Type4GraphQuery). Requires: the data module exists.
GraphQueries DataModuleGraphQueries();

class TGraphForm : public QDialog {
 public:
  // A window of 627 x 337 client pixels, centred on the screen, charting
  // the data module's graph queries. owner (may be null) owns it in Qt's
  // sense; the creator frees it when it closes.
  explicit TGraphForm(QWidget* owner);
  // The same on other queries.
  TGraphForm(QWidget* owner, const GraphQueries& queries);
  ~TGraphForm() override;

  // Runs the three graph statements, in order (the charts follow their
  // queries). An error stops it: that chart stays empty and the later
  // queries are not run again.
  void PrepareData();
  // Shows enlarged chart n (1 .. kGraphCount) modally through the
  // interaction object, frees the view, then runs PrepareData.
  void Graph(int n);

  // Small chart n (1 .. kGraphCount); a child of its panel.
  BarChart* Chart(int n) const { return charts_.at(static_cast<size_t>(n - 1)); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildCharts();

  GraphQueries queries_;
  std::array<std::unique_ptr<TDataSource>, kGraphCount> sources_;
  std::array<BarChart*, kGraphCount> charts_{};  // children of their panels
};
