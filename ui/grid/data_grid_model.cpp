/*
 * Presents the rows of a data link as a table model without keeping copies of their values. A
 * change in the link leads to Reset, which makes Qt drop what it knows and then runs the owner's
 * hook. A cell is fetched when data() asks for it, by moving the link's active record for a
 * moment.
 */
#include "ui/grid/data_grid_model.h"

#include <utility>

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "ui/controls/field_text.h"

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {
  link_.OnChanged = [this] { Reset(); };
}

void DataGridModel::SetColumns(std::vector<DataGridColumn> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
  // The hook runs after endResetModel, so that the view can build indexes on the new contents.
  if (OnReset) OnReset();
}

void DataGridModel::Reset() {
  beginResetModel();
  endResetModel();
  if (OnReset) OnReset();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and the cells of a table have no children.
  return parent.isValid() ? 0 : link_.RecordCount();
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DataGridModel::CellText(int row, int column) const {
  TDataSet* dataSet = link_.DataSet();
  if (dataSet == nullptr || row < 0 || row >= link_.RecordCount() || column < 0 ||
      column >= static_cast<int>(columns_.size())) {
    return {};
  }
  TField* field = dataSet->FindField(columns_[static_cast<size_t>(column)].FieldName);
  if (field == nullptr) return {};
  const int active = link_.ActiveRecord();
  // The destructor puts the active record back on every way out, also when DisplayText throws;
  // otherwise painting a cell would leave the link on another row.
  struct PutBack {
    GridDataLink& link;
    int active;
    ~PutBack() { link.SetActiveRecord(active); }
  } putBack{link_, active};
  link_.SetActiveRecord(row);
  // A memo or picture shows its kind, as one line cannot show it.
  if (field->IsBlob()) return field->DataType() == ftMemo ? QStringLiteral("(Memo)") : QStringLiteral("(Graphic)");
  return FromFieldText(field->DisplayText());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  try {
    return CellText(index.row(), index.column());
  } catch (...) {
    return {};  // painting never fails
  }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(columns_.size())) {
    return {};
  }
  const DataGridColumn& column = columns_[static_cast<size_t>(section)];
  // A column without a title is headed by its field name.
  return column.Title.isEmpty() ? QString::fromStdString(column.FieldName) : column.Title;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
