// TGenericGraphForm: "View/Print Graph", the enlarged view of one category
// graph: a header strip, a "Print" button (PrintBut) and an OK button, and
// a panel (GraphPanel) holding the three enlarged charts Type1Graph ..
// Type3Graph. Panel and charts are hidden until ShowGraph picks one.
//
// Ownership: the data sources are not owned and must outlive the form; its
// charts leave them when it goes.
#pragma once

#include <QDialog>
#include <array>

#include "app/graphs/category_graphs.h"

class BarChart;
class TDataSource;

class TGenericGraphForm : public QDialog {
 public:
  // A window of 624 x 513 client pixels, centred on the screen; enlarged
  // chart n reads sources[n - 1]. owner (may be null) owns it in Qt's sense.
  TGenericGraphForm(QWidget* owner, const std::array<TDataSource*, kGraphCount>& sources);

  // Makes enlarged chart n fill the panel and show, and shows the panel.
  // Requires: 1 <= n <= kGraphCount.
  void ShowGraph(int n);
  // Prints every enlarged chart that is not hidden (there is one).
  void PrintButClick();

  // Enlarged chart n (1 .. kGraphCount); a child of the panel.
  BarChart* Graph(int n) const { return graphs_.at(static_cast<size_t>(n - 1)); }

 private:
  QWidget* panel_;                             // a child of this form
  std::array<BarChart*, kGraphCount> graphs_;  // children of the panel
};
