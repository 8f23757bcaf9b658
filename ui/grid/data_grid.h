// DataGrid: the read-only grid of a data source's dataset. It shows the rows
// that fit, in the dataset's order, reading only those (the link asks the
// dataset to keep that many rows buffered); the dataset's active row is the
// selected one. Choosing a row (click, arrow keys, page keys, Ctrl+Home and
// Ctrl+End, the wheel) moves the dataset. A vertical scroll bar at the right
// shows where the active row stands and moves the dataset too (see
// DataGridScrollBar); it is hidden while every row fits. Whole rows are
// selected, the selection stays visible without the focus, columns can be
// resized, and Tab moves between the columns; Ctrl+Tab and Ctrl+Shift+Tab
// move the focus out of the grid, to the next or previous control. Nothing
// is edited. A double click emits doubleClicked for the row it lands on,
// with that row made the dataset's active row, whether or not it was current
// before.
//
//   auto* grid = Named(new DataGrid(parent), "JournalGrid");
//   grid->SetColumns({{"JournalDate", "Journal Date", 0}, {"JournalName", "Journal Entry Name", 200}});
//   grid->SetDataSource(Datamodule1->Type1Source);
//   QObject::connect(grid, &QAbstractItemView::doubleClicked, ...);
//
// Ownership: owns its model and its scroll bar. The data source is not owned.
#pragma once

#include <QTableView>

#include <vector>

#include "ui/grid/data_grid_column.h"

class DataGridModel;
class DataGridScrollBar;
class TDataSource;

class DataGrid : public QTableView {
 public:
  explicit DataGrid(QWidget* parent = nullptr);

  void SetColumns(std::vector<DataGridColumn> columns);
  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const;
  DataGridModel& Model() { return *model_; }
  DataGridScrollBar& RowScrollBar() { return *scrollBar_; }
  // Rows the grid shows at its present height (at least 1).
  int VisibleRows() const;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;

 private:
  void ApplyColumnWidths();
  void ShowActiveRow();
  void UpdateRowCount();
  // Puts the scroll bar after the dataset and beside the rows.
  void UpdateScrollBar();
  // Moves the dataset by distance rows (inside the message guard).
  void MoveBy(int distance);
  void MoveToEnd(bool last);

  DataGridModel* model_;  // owned through the parent chain
  DataGridScrollBar* scrollBar_;  // owned through the parent chain
  bool syncing_ = false;    // the grid itself is setting its current row
  bool widthsSet_ = false;  // the columns have their first widths
};
