// The grid's vertical scroll bar: it follows the dataset's active row, moves
// the dataset when used, and is hidden while every row fits.
#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/grid/data_grid_scroll_bar.h"
#include "ui/grid/grid_fixture.h"

namespace {

using Kind = ScriptedInteraction::CallKind;

DataGridScrollBar& Bar(GridFixture& fx) { return fx.grid->RowScrollBar(); }

// Drags the thumb to each position in turn, then lets it go.
void Drag(GridFixture& fx, const std::vector<int>& positions) {
  // The slider has to be down before it is moved: Qt then reports each position as a sliderMoved,
  // as with a real drag, and the last call reports the release.
  Bar(fx).setSliderDown(true);
  for (const int position : positions) Bar(fx).setSliderPosition(position);
  Bar(fx).setSliderDown(false);
}

// A left click at the bottom end of the bar, on its down arrow.
void ClickDownArrow(GridFixture& fx) {
  // The style option is filled by hand because the scroll bar's own initStyleOption is protected.
  // The style works out the arrow's place from this range, position and steps, so they have to
  // match the bar's.
  QStyleOptionSlider option;
  option.initFrom(&Bar(fx));
  option.orientation = Qt::Vertical;
  option.minimum = Bar(fx).minimum();
  option.maximum = Bar(fx).maximum();
  option.sliderPosition = Bar(fx).sliderPosition();
  option.sliderValue = Bar(fx).value();
  option.pageStep = Bar(fx).pageStep();
  option.singleStep = Bar(fx).singleStep();
  option.subControls = QStyle::SC_All;
  const QPoint at =
      Bar(fx).style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &Bar(fx)).center();
  testing_support::Click(&Bar(fx), at);
}

}  // namespace

TEST(DataGridScrollBar, ShowsTheActiveRowsPlace) {
  struct Case {
    const char* name;
    bool sequenced;
    std::function<void(TDataSet&)> move;
    int value;
    int maximum;
  };
  const auto none = [](TDataSet&) {};
  // With numbered rows the bar's value is the row number: MoveBy(10) from row 1 gives 11, and Last
  // then MoveBy(-3) gives 97. Otherwise it knows three places: 0 at the first row, 2 at the last
  // and 1 anywhere between, so a single step back from the end already gives 1.
  const std::vector<Case> cases = {
      {"numbered, just opened", true, none, 1, 100},
      {"numbered, after Last", true, [](TDataSet& d) { d.Last(); }, 100, 100},
      {"numbered, after Last then First", true, [](TDataSet& d) { d.Last(); d.First(); }, 1, 100},
      {"numbered, after MoveBy(10)", true, [](TDataSet& d) { d.MoveBy(10); }, 11, 100},
      {"numbered, after Last then MoveBy(-3)", true, [](TDataSet& d) { d.Last(); d.MoveBy(-3); }, 97, 100},
      {"three positions, just opened", false, none, 0, 2},
      {"three positions, after MoveBy(10)", false, [](TDataSet& d) { d.MoveBy(10); }, 1, 2},
      {"three positions, after Last", false, [](TDataSet& d) { d.Last(); }, 2, 2},
      {"three positions, after Last then MoveBy(-1)", false, [](TDataSet& d) { d.Last(); d.MoveBy(-1); }, 1, 2},
      {"three positions, after MoveBy(10) then First", false, [](TDataSet& d) { d.MoveBy(10); d.First(); }, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture fx(100, c.sequenced);
    c.move(*fx.data);
    EXPECT_TRUE(Bar(fx).isVisible());
    EXPECT_EQ(Bar(fx).value(), c.value);
    EXPECT_EQ(Bar(fx).maximum(), c.maximum);
    EXPECT_EQ(Bar(fx).minimum(), c.sequenced ? 1 : 0);
    // The page step is checked only for numbered rows, where one page is the number of rows the
    // grid shows.
    if (c.sequenced) {
      EXPECT_EQ(Bar(fx).pageStep(), fx.grid->VisibleRows());
    }
  }
}

TEST(DataGridScrollBar, MovesTheDatasetWhenUsed) {
  // Measured on a throwaway grid, because the page cases need the number of visible rows before
  // their own fixtures exist.
  const int rows = GridFixture(1).grid->VisibleRows();
  struct Case {
    const char* name;
    bool sequenced;
    std::function<void(GridFixture&)> use;
    // The row the dataset ends on, counted from 1. It is kept apart from the bar's value because
    // the two differ with three positions: row 100 goes with value 2.
    int activeNum;
    int value;
  };
  // With five visible rows, a page down from row 1 ends on row 6 and a page up from row 100 on row
  // 95. With three positions the thumb can only ask for an end: the bottom goes to row 100 and the
  // top to row 1, while the middle names no row, so the dataset stays on row 1 and the value
  // returns to 0.
  const std::vector<Case> cases = {
      {"down arrow clicked", true, ClickDownArrow, 2, 2},
      {"line down", true, [](GridFixture& fx) { Bar(fx).triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 2, 2},
      {"line up from the end", true,
       [](GridFixture& fx) {
         // Starts from the end, since at row 1 there would be nothing above to move to.
         fx.data->Last();
         Bar(fx).triggerAction(QAbstractSlider::SliderSingleStepSub);
       },
       99, 99},
      {"page down", true, [](GridFixture& fx) { Bar(fx).triggerAction(QAbstractSlider::SliderPageStepAdd); },
       1 + rows, 1 + rows},
      {"page up from the end", true,
       [](GridFixture& fx) {
         fx.data->Last();
         Bar(fx).triggerAction(QAbstractSlider::SliderPageStepSub);
       },
       100 - rows, 100 - rows},
      {"line up at the first row", true,
       [](GridFixture& fx) { Bar(fx).triggerAction(QAbstractSlider::SliderSingleStepSub); }, 1, 1},
      {"bottom", true, [](GridFixture& fx) { Bar(fx).triggerAction(QAbstractSlider::SliderToMaximum); }, 100, 100},
      {"top from the end", true,
       [](GridFixture& fx) {
         fx.data->Last();
         Bar(fx).triggerAction(QAbstractSlider::SliderToMinimum);
       },
       1, 1},
      {"thumb dragged to 50", true, [](GridFixture& fx) { Drag(fx, {20, 35, 50}); }, 50, 50},
      {"scroll here at 70", true, [](GridFixture& fx) { Bar(fx).setValue(70); }, 70, 70},
      {"wheel down two notches over the bar", true,
       [](GridFixture& fx) { testing_support::WheelDown(&Bar(fx), QPointF(2, 20), 2); },
       3, 3},
      {"three positions: thumb dragged to the bottom", false, [](GridFixture& fx) { Drag(fx, {1, 2}); }, 100, 2},
      {"three positions: thumb dragged to the middle", false, [](GridFixture& fx) { Drag(fx, {1}); }, 1, 0},
      {"three positions: thumb dragged to the top from the end", false,
       [](GridFixture& fx) {
         // The drag passes the middle on its way up, which must not stop the move to the first
         // row.
         fx.data->Last();
         Drag(fx, {1, 0});
       },
       1, 0},
      {"three positions: line down", false,
       [](GridFixture& fx) { Bar(fx).triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture fx(100, c.sequenced);
    c.use(fx);
    EXPECT_EQ(fx.ActiveNum(), c.activeNum);
    // The grid's selected row has to agree with the dataset's active one, not just the bar.
    EXPECT_EQ(fx.Selected(), "Entry" + std::to_string(c.activeNum));
    EXPECT_EQ(Bar(fx).value(), c.value);
    // Checked apart from the value, because a thumb dragged to a place the dataset did not take
    // must not be left standing there.
    EXPECT_EQ(Bar(fx).sliderPosition(), c.value);
    EXPECT_EQ(fx.data->State(), dsBrowse);
  }
}

TEST(DataGridScrollBar, GoesToADraggedRowReadingOnlyTheRowsShown) {
  GridFixture fx(500);
  // Drops what opening the dataset logged, so the log covers the drag alone.
  fx.data->Log.clear();
  Drag(fx, {250, 400});
  EXPECT_EQ(fx.ActiveNum(), 400);
  EXPECT_EQ(Bar(fx).value(), 400);
  // The drag stops at 250 and 400, and reading row by row up to there would take hundreds of
  // fetches. The limit leaves room for filling the window at both stops.
  EXPECT_LT(fx.Fetches(), 40) << "the row is reached without reading the rows before it";
  const std::vector<std::string> shown = fx.Shown(1);
  // Exactly one match: the refilled window neither misses the target row nor shows it twice.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Entry400"), 1);
}

TEST(DataGridScrollBar, WalksToTheRowWhenTheDatasetCannotJump) {
  // The rows are still numbered, so the bar offers the place 40, but the last argument takes away
  // the direct jump and the row has to be reached by stepping.
  GridFixture fx(100, true, false);
  Drag(fx, {40});
  EXPECT_EQ(fx.ActiveNum(), 40);
  EXPECT_EQ(fx.Selected(), "Entry40");
  EXPECT_EQ(Bar(fx).value(), 40);
}

TEST(DataGridScrollBar, ShowsAFailedMoveOnceAndPutsTheThumbBack) {
  GridFixture fx(100);
  // Both stops of the drag are made to fail, which would give two messages if each failure were
  // shown.
  fx.data->FailOn = {"InternalGotoBookmark(50)", "InternalGotoBookmark(60)"};
  Drag(fx, {50, 60});
  const auto errors = fx.ui->CallsOf(Kind::Error);
  ASSERT_EQ(errors.size(), 1u) << "one error for the whole drag";
  EXPECT_NE(errors[0].text.indexOf("InternalGotoBookmark(50) failed"), -1);
  // Compared with the dataset's own row number, so the thumb must show where the dataset really
  // stands and not where it was dragged.
  EXPECT_EQ(Bar(fx).value(), fx.data->RecNo());
  fx.data->FailOn.clear();
  // The silence after the first error may last only for that drag; this one has to reach row 60 as
  // usual.
  Drag(fx, {60});
  EXPECT_EQ(fx.ActiveNum(), 60) << "the next drag moves again";
}

TEST(DataGridScrollBar, IsShownOnlyWhileSomeRowsDoNotFit) {
  const int rows = GridFixture(1).grid->VisibleRows();
  struct Case {
    const char* name;
    int rowCount;
    bool sequenced;
    bool shown;
  };
  // The limit is tested from both sides: exactly as many rows as fit leave the bar hidden, one
  // more brings it up. The same rule has to hold with three positions, where the bar has no row
  // numbers to go by.
  const std::vector<Case> cases = {
      {"numbered, empty", 0, true, false},
      {"numbered, fewer rows than fit", rows - 1, true, false},
      {"numbered, as many rows as fit", rows, true, false},
      {"numbered, one row more", rows + 1, true, true},
      {"three positions, fewer rows than fit", rows - 1, false, false},
      {"three positions, many rows", 50, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture fx(c.rowCount, c.sequenced);
    fx.data->Last();  // the window filled from the end as well
    EXPECT_EQ(Bar(fx).isVisible(), c.shown);
    const QRect view = fx.grid->viewport()->geometry();
    if (c.shown) {
      // QRect::right() is the last column inside the rectangle, so the neighbouring column is one
      // further on.
      EXPECT_EQ(Bar(fx).geometry().left(), view.right() + 1) << "the bar stands right of the rows";
      EXPECT_LE(Bar(fx).geometry().right(), fx.grid->width() - 1);
      EXPECT_EQ(Bar(fx).geometry().bottom(), view.bottom());
    } else {
      // A hidden bar must not leave an empty strip, so the rows reach the edge of the grid's
      // contents.
      EXPECT_EQ(view.right(), fx.grid->contentsRect().right()) << "the rows take the bar's room";
    }
  }
}

TEST(DataGridScrollBar, FollowsRowsComingGoingAndTheGridsHeight) {
  GridFixture fx(5);
  const int rows = fx.grid->VisibleRows();
  // The steps below rely on exactly five rows fitting: the sixth has to overflow the grid, and two
  // more row heights have to make room for it.
  ASSERT_EQ(rows, 5);
  EXPECT_FALSE(Bar(fx).isVisible());
  fx.data->AddRow({Variant(6), Variant("Entry6")});
  // The row was added to the stored data behind the open dataset, so the grid learns of it through
  // the refresh.
  fx.data->Refresh();
  EXPECT_TRUE(Bar(fx).isVisible());
  EXPECT_EQ(Bar(fx).maximum(), 6);
  fx.grid->resize(fx.grid->width(), fx.grid->height() + 2 * fx.grid->verticalHeader()->defaultSectionSize());
  // Lets pending layout and resize events run before the bar is checked again.
  QApplication::processEvents();
  EXPECT_FALSE(Bar(fx).isVisible()) << "a taller grid shows every row";
  fx.data->Close();
  EXPECT_FALSE(Bar(fx).isVisible());
}
