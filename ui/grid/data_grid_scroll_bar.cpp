/*
 * Maps a scroll bar onto a dataset and back. Sync reads the dataset and sets range, thumb and
 * visibility; user input arrives as slider actions, value changes or wheel turns, and those that
 * move the dataset go through Move, which then calls Sync. busy_ is set while either works on the
 * dataset, so a value the bar gives itself starts no further move.
 */
#include "ui/grid/data_grid_scroll_bar.h"

#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>

#include "classlib/dataset/dataset.h"
#include "ui/grid/grid_data_link.h"
#include "ui/guard/message_guard.h"

namespace {

// The three positions of a dataset that does not number its rows.
constexpr int kFirst = 0;
constexpr int kBetween = 1;
constexpr int kLast = 2;

}  // namespace

DataGridScrollBar::DataGridScrollBar(GridDataLink& link, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), link_(link) {
  setFocusPolicy(Qt::NoFocus);  // the keys stay with the grid
  hide();
  // Qt emits actionTriggered before it makes the slider position the value. Once Sync has put both
  // where the dataset stands, no value change is left to move the dataset a second time.
  connect(this, &QAbstractSlider::actionTriggered, this, &DataGridScrollBar::Act);
  connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
    if (!busy_) GoTo(value);
  });
  connect(this, &QAbstractSlider::sliderPressed, this, [this] { dragFailed_ = false; });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] { dragFailed_ = false; });
}

void DataGridScrollBar::Sync(int visibleRows) {
  // The rollback restores the former value, so a Sync set off by a dataset change inside Move
  // leaves busy_ true.
  const QScopedValueRollback<bool> busy(busy_, true);
  visibleRows_ = std::max(1, visibleRows);
  bool needed = false;
  try {
    TDataSet* dataSet = link_.DataSet();
    needed = link_.Active() && dataSet != nullptr && Follow(*dataSet);
  } catch (...) {
    needed = false;  // the rows show what went wrong
  }
  setVisible(needed);
}

bool DataGridScrollBar::Follow(TDataSet& dataSet) {
  const int count = dataSet.IsSequenced() ? dataSet.RecordCount() : -1;
  numbered_ = count >= 0;
  if (numbered_) {
    // With 20 rows the range is 1 to 20; an empty dataset gets 0 to 0.
    setRange(std::min(1, count), count);
    setPageStep(visibleRows_);
    const int recNo = dataSet.RecNo();
    if (recNo >= 1) setValue(recNo);  // a row being inserted has no number yet
    return count > visibleRows_;
  }
  setRange(kFirst, kLast);
  setPageStep(1);
  // Bof is asked first, so a dataset at both ends shows the thumb at the top.
  setValue(dataSet.Bof() ? kFirst : dataSet.Eof() ? kLast : kBetween);
  // A window with room to spare holds every row.
  return link_.RecordCount() >= link_.BufferCount();
}

void DataGridScrollBar::Act(int action) {
  const int rows = visibleRows_;
  switch (action) {
    case SliderSingleStepAdd: Move([](TDataSet& d) { d.MoveBy(1); }); break;
    case SliderSingleStepSub: Move([](TDataSet& d) { d.MoveBy(-1); }); break;
    case SliderPageStepAdd: Move([rows](TDataSet& d) { d.MoveBy(rows); }); break;
    case SliderPageStepSub: Move([rows](TDataSet& d) { d.MoveBy(-rows); }); break;
    case SliderToMinimum: Move([](TDataSet& d) { d.First(); }); break;
    case SliderToMaximum: Move([](TDataSet& d) { d.Last(); }); break;
    case SliderMove: GoTo(sliderPosition()); break;
    default: break;
  }
}

void DataGridScrollBar::GoTo(int position) {
  // Trying again would show another error box for each further step of the mouse.
  if (dragFailed_) {
    Sync(visibleRows_);
  } else if (numbered_) {
    Move([position](TDataSet& d) { GoToRecNo(d, position); });
  } else if (position <= kFirst) {
    Move([](TDataSet& d) { d.First(); });
  } else if (position >= kLast) {
    Move([](TDataSet& d) { d.Last(); });
  } else {
    Sync(visibleRows_);  // between the ends there is no row to go to
  }
}

void DataGridScrollBar::GoToRecNo(TDataSet& dataSet, int recNo) {
  dataSet.SetRecNo(recNo);
  const int reached = dataSet.RecNo();
  // A dataset that numbers its rows but cannot jump is walked there.
  if (reached >= 1 && reached != recNo) dataSet.MoveBy(recNo - reached);
}

void DataGridScrollBar::Move(const std::function<void(TDataSet&)>& move) {
  TDataSet* dataSet = link_.DataSet();
  if (dataSet != nullptr && link_.Active()) {
    const QScopedValueRollback<bool> busy(busy_, true);
    // Only a drag sets the flag, as only pressing or releasing the thumb clears it; after a failed
    // arrow click it would stay set.
    if (!RunGuarded(nullptr, [&] { move(*dataSet); }) && isSliderDown()) dragFailed_ = true;
  }
  Sync(visibleRows_);
}

void DataGridScrollBar::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) Move([steps](TDataSet& d) { d.MoveBy(-steps); });
  event->accept();
}
