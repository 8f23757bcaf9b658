// DataGridModel: the rows a grid link sees, as a read-only table model. Row
// r is the link's row r (its first row at the top), read on demand from the
// dataset's buffers by making it the active row for the moment of the read.
// The model is reset whenever the link reports a change.
//
// Ownership: owns its link. The data source is not owned (the link lets go
// of it when it goes).
#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <vector>

#include "ui/grid/data_grid_column.h"
#include "ui/grid/grid_data_link.h"

class DataGridModel : public QAbstractTableModel {
 public:
  explicit DataGridModel(QObject* parent = nullptr);

  GridDataLink& Link() { return link_; }
  void SetColumns(std::vector<DataGridColumn> columns);
  const std::vector<DataGridColumn>& Columns() const { return columns_; }
  // Called after each reset (the view puts its current row back).
  std::function<void()> OnReset;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The text of column's field in the link's row, "" when there is none.
  QString CellText(int row, int column) const;

 private:
  void Reset();

  mutable GridDataLink link_;  // reading a row moves the active row for the moment
  std::vector<DataGridColumn> columns_;
};
