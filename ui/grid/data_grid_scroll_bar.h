// DataGridScrollBar: the vertical scroll bar of a data grid. It shows where
// the dataset's active row stands and moves the dataset when used; the grid
// itself reads only the rows it shows.
//
// A dataset that numbers its rows (IsSequenced, RecordCount known) is shown
// as rows 1 .. RecordCount with the thumb on RecNo; any other as three
// positions: 0 at the first row (Bof), 2 at the last (Eof), 1 between.
// Using the bar:
//   arrows                 MoveBy(+-1)
//   the track (page)       MoveBy(+-visible rows)
//   Top, Bottom            First, Last
//   thumb to a position    numbered: SetRecNo (a dataset that cannot jump
//                          is walked there with MoveBy); three positions:
//                          First at 0, Last at 2, nothing between
//   wheel                  one row a notch, as over the rows
// A value given to the bar from outside (the "Scroll here" of its menu) is
// a thumb position too.
// Every move runs inside the message guard; an error shown during a drag
// stops that drag from moving the dataset again until the thumb is let go.
// After every move the thumb is put back where the dataset stands.
//
// Ownership: link is the grid's and must outlive the bar (both belong to the
// grid). The bar is owned by its parent widget.
// Invariants:
//   1. After Sync, the bar is visible exactly when the link is active and
//      more rows than the visible ones may exist: RecordCount above them
//      when numbered, else a full window of the link's rows.
#pragma once

#include <QScrollBar>

#include <functional>

class GridDataLink;
class TDataSet;

class DataGridScrollBar : public QScrollBar {
 public:
  // Requires: link outlives the bar.
  DataGridScrollBar(GridDataLink& link, QWidget* parent);

  // Puts range, thumb and visibility after the dataset, for a grid showing
  // visibleRows rows (at least 1). Never throws: a dataset that fails to
  // answer hides the bar.
  void Sync(int visibleRows);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Puts range and thumb after dataSet; answers whether the bar is needed.
  bool Follow(TDataSet& dataSet);
  void Act(int action);
  // The thumb was put at position: the row it stands for.
  void GoTo(int position);
  // Runs move on the dataset inside the guard, then Sync.
  void Move(const std::function<void(TDataSet&)>& move);
  // Goes to row number recNo of a numbered dataset.
  static void GoToRecNo(TDataSet& dataSet, int recNo);

  GridDataLink& link_;
  int visibleRows_ = 1;
  bool numbered_ = false;    // rows 1 .. RecordCount, else three positions
  bool busy_ = false;        // the bar is moving the dataset or following it
  bool dragFailed_ = false;  // an error was shown during the present drag
};
