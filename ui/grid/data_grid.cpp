/*
 * Keeps a table view's current row and a dataset's active record in step. Keys, the wheel and a
 * newly chosen cell become moves of the dataset; a change the link reports resets the model, and
 * the OnReset hook selects the active record again. Resizes and layout passes set the link's
 * buffer count from the rows that fit, then place the scroll bar. While syncing_ is set, the
 * grid's own selection is not taken for the user's choice.
 */
#include "ui/grid/data_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "ui/guard/message_guard.h"
#include "ui/grid/data_grid_model.h"
#include "ui/grid/data_grid_scroll_bar.h"

namespace {

// Characters a column of field shows when no width is given.
int DefaultChars(TField* field) {
  if (field == nullptr) return 10;
  // A string field of size 100 gets 40 characters and one of size 1 gets 4.
  if (field->DataType() == ftString) return std::clamp(field->Size(), 4, 40);
  return 12;
}

}  // namespace

// model_ is declared before scrollBar_, so it exists when the bar's initializer asks it for the
// link.
DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent),
      model_(new DataGridModel(this)),
      scrollBar_(new DataGridScrollBar(model_->Link(), this)) {
  setModel(model_);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  // The selection stays visible while another control has the focus.
  QPalette shown = palette();
  shown.setColor(QPalette::Inactive, QPalette::Highlight, shown.color(QPalette::Active, QPalette::Highlight));
  shown.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 shown.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(shown);
  scrollBar_->setObjectName(QStringLiteral("RowScrollBar"));
  // A model reset clears the view's current index and selection, so the active row has to be
  // selected again after each one.
  model_->OnReset = [this] {
    if (!widthsSet_) ApplyColumnWidths();
    ShowActiveRow();
    UpdateScrollBar();
  };
}

void DataGrid::SetColumns(std::vector<DataGridColumn> columns) {
  // Cleared before the model gets the columns, because that call runs OnReset, which measures
  // widths only while the flag is false.
  widthsSet_ = false;
  model_->SetColumns(std::move(columns));
}

void DataGrid::SetDataSource(TDataSource* source) {
  widthsSet_ = false;
  model_->Link().SetDataSource(source);
  // These calls do not rely on the link reporting the new source: rows, widths and selection are
  // brought up to date either way.
  UpdateRowCount();
  ApplyColumnWidths();
  ShowActiveRow();
}

TDataSource* DataGrid::DataSource() const { return model_->Link().DataSource(); }

int DataGrid::VisibleRows() const {
  // The floor of 1 prevents a division by zero. A row that fits only in part is not counted: 210
  // pixels at 25 a row give 8.
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  return std::max(1, viewport()->height() / rowHeight);
}

void DataGrid::ApplyColumnWidths() {
  const std::vector<DataGridColumn>& columns = model_->Columns();
  TDataSet* dataSet = model_->Link().DataSet();
  const QFontMetrics metrics(font());
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    const DataGridColumn& column = columns[static_cast<size_t>(i)];
    int width = column.Width;
    if (width <= 0) {
      TField* field = dataSet != nullptr ? dataSet->FindField(column.FieldName) : nullptr;
      width = std::max(metrics.horizontalAdvance(column.Title),
                       DefaultChars(field) * metrics.averageCharWidth()) + 8;
    }
    setColumnWidth(i, width);
  }
  // A width the user drags stays until the columns or the data source change.
  widthsSet_ = dataSet != nullptr && model_->Link().Active();
}

void DataGrid::ShowActiveRow() {
  const GridDataLink& link = model_->Link();
  // Setting the current index calls currentChanged, which would otherwise move the dataset in
  // answer to its own position.
  syncing_ = true;
  if (link.Active() && link.RecordCount() > 0) {
    // An invalid current index has column -1, hence the floor at 0.
    const int column = std::max(0, currentIndex().column());
    const QModelIndex index = model_->index(link.ActiveRecord(), column);
    setCurrentIndex(index);
    selectRow(index.row());
  } else {
    setCurrentIndex(QModelIndex());
  }
  syncing_ = false;
}

void DataGrid::UpdateRowCount() {
  // The buffer count goes first, because the bar compares it with the link's record count when the
  // dataset does not number its rows.
  model_->Link().SetBufferCount(VisibleRows());
  UpdateScrollBar();
}

void DataGrid::UpdateScrollBar() {
  scrollBar_->Sync(VisibleRows());
  // The bar takes its room from the rows' right side, below the frame.
  const int width = scrollBar_->isHidden() ? 0 : scrollBar_->sizeHint().width();
  const QMargins margins = viewportMargins();
  // New margins lay the view out again and can lead back here through resizeEvent; the comparison
  // ends that once the width is right.
  if (margins.right() != width) setViewportMargins(margins.left(), margins.top(), width, margins.bottom());
  const QRect rows = viewport()->geometry();
  // The top margin is the header's height, so the bar starts level with the header and ends with
  // the rows.
  scrollBar_->setGeometry(rows.right() + 1, rows.top() - margins.top(), width, rows.height() + margins.top());
}

void DataGrid::MoveBy(int distance) {
  TDataSet* dataSet = model_->Link().DataSet();
  if (dataSet == nullptr || !model_->Link().Active() || distance == 0) return;
  RunGuarded(nullptr, [&] { dataSet->MoveBy(distance); });
  // Also needed after a failed move: the selection returns to the row where the dataset really
  // stands.
  ShowActiveRow();
}

void DataGrid::MoveToEnd(bool last) {
  TDataSet* dataSet = model_->Link().DataSet();
  if (dataSet == nullptr || !model_->Link().Active()) return;
  RunGuarded(nullptr, [&] { last ? dataSet->Last() : dataSet->First(); });
  ShowActiveRow();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  // Both rows count from the top of the link's window: choosing row 5 while row 2 is active moves
  // the dataset by 3.
  const int distance = current.row() - model_->Link().ActiveRecord();
  if (distance != 0) MoveBy(distance);
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Tab moves between the columns; Ctrl+Tab leaves the grid.
      if (control) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) != 0;
        // The item view's own version refuses to give up the focus while tab key navigation is on,
        // so the scroll area's is called by name.
        QAbstractScrollArea::focusNextPrevChild(!back);
        return;
      }
      break;
    // The view knows only the buffered rows and would stop at the window's edge; moving the
    // dataset lets the window scroll on.
    case Qt::Key_Up: MoveBy(-1); return;
    case Qt::Key_Down: MoveBy(1); return;
    case Qt::Key_PageUp: MoveBy(-VisibleRows()); return;
    case Qt::Key_PageDown: MoveBy(VisibleRows()); return;
    case Qt::Key_Home:
    case Qt::Key_End:
      // Plain Home and End go on to the view, which moves along the row.
      if (control) {
        MoveToEnd(event->key() == Qt::Key_End);
        return;
      }
      break;
    default: break;
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) {
    QTableView::mouseDoubleClickEvent(event);
    return;
  }
  // The first press may have moved the dataset, which resets the model: Qt
  // would then take the row pressed for gone and drop the double click.
  if (index.row() != currentIndex().row()) setCurrentIndex(index);
  event->accept();
  // The active row, as the move left it.
  if (currentIndex().isValid()) emit doubleClicked(currentIndex());
}

void DataGrid::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units a notch, positive for a turn away from the user, so 240 moves two rows
  // back.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) MoveBy(-steps);
  event->accept();
}

void DataGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateRowCount();
}

void DataGrid::updateGeometries() {
  QTableView::updateGeometries();
  // A scroll bar coming or going changes the rows that fit.
  UpdateRowCount();
}
