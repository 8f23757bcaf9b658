// The read-only grid: the rows it shows and reads, following the dataset,
// and moving the dataset when a row is chosen.
#include <QHeaderView>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/grid/grid_fixture.h"
#include "ui/grid/data_grid_model.h"

// Column 0 is Num and column 1 is Name, in the order the fixture hands them to SetColumns. Name is
// given a width of 200, which must hold exactly, while Num is given 0 and only has to come out
// wider than nothing. Selected() reads the Name at the current row, so the last check shows that
// opening the dataset makes its first row current.
TEST(DataGrid, ShowsTheRowsThatFitInTheDatasetsOrderWithTitlesAndWidths) {
  GridFixture fx(3);
  EXPECT_EQ(fx.Shown(1), (std::vector<std::string>{"Entry1", "Entry2", "Entry3"}));
  EXPECT_EQ(fx.Shown(0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(fx.grid->model()->headerData(0, Qt::Horizontal).toString(), "Number");
  EXPECT_EQ(fx.grid->model()->headerData(1, Qt::Horizontal).toString(), "Entry Name");
  EXPECT_EQ(fx.grid->columnWidth(1), 200);
  EXPECT_GT(fx.grid->columnWidth(0), 0);
  EXPECT_EQ(fx.Selected(), "Entry1");
}

TEST(DataGrid, ReadsOnlyTheRowsItShows) {
  GridFixture fx(500);
  // Measured instead of fixed, because the header height and the frame that share the grid's
  // height depend on the style.
  const int rows = fx.grid->VisibleRows();
  EXPECT_GE(rows, 3);
  EXPECT_LE(rows, 6);
  EXPECT_EQ(fx.grid->model()->rowCount(), rows);
  // Cleared so that Fetches() counts only the GetRecord entries of the jump, not those of opening
  // and filling the grid.
  fx.data->Log.clear();
  fx.Key(Qt::Key_End, Qt::ControlModifier);
  std::vector<std::string> last;
  // With five visible rows this expects Entry496 to Entry500, so the last row sits at the bottom
  // with no empty rows under it.
  for (int n = 500 - rows + 1; n <= 500; ++n) last.push_back("Entry" + std::to_string(n));
  EXPECT_EQ(fx.Shown(1), last);
  EXPECT_EQ(fx.Selected(), "Entry500");
  EXPECT_LT(fx.Fetches(), 20) << "the end is found without reading every row";
}

TEST(DataGrid, FollowsScrollPostCloseAndReopen) {
  GridFixture fx(8);
  // Six rows on from Entry1 is Entry7, beyond the first screenful, so the grid has to scroll to
  // show it.
  fx.data->MoveBy(6);
  EXPECT_EQ(fx.Selected(), "Entry7");
  const std::vector<std::string> shown = fx.Shown(1);
  // The active row must appear once, not be repeated when the shown rows shift around it.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Entry7"), 1);
  fx.data->Edit();
  // Not posted yet: the grid has to show the value held in the edited record.
  fx.data->FieldByName("Name")->SetAsString("Changed");
  EXPECT_EQ(fx.Selected(), "Changed");
  fx.data->Post();
  EXPECT_EQ(fx.Selected(), "Changed");
  fx.data->Close();
  EXPECT_EQ(fx.grid->model()->rowCount(), 0);
  fx.data->Open();
  EXPECT_EQ(fx.Shown(1).front(), "Entry1");
  EXPECT_EQ(fx.Selected(), "Entry1");
  fx.data->First();
  // The reopened dataset starts at Entry1. Deleting that row must bring Entry2 to the top of the
  // grid.
  fx.data->Delete();
  EXPECT_EQ(fx.Shown(1).front(), "Entry2");
}

TEST(DataGrid, ChoosingARowMovesTheDataset) {
  struct Case {
    const char* gesture;
    std::function<void(GridFixture&)> act;
    std::string selected;
  };
  // The page down case takes its expected row from a throwaway one-row fixture, since the number
  // of visible rows depends on the style: with five, 1 + 5 gives Entry6. That fixture is gone
  // again before the loop builds its own.
  const std::vector<Case> cases = {
      {"click on the third row", [](GridFixture& fx) { fx.grid->setCurrentIndex(fx.grid->model()->index(2, 0)); },
       "Entry3"},
      {"mouse click on the fourth row",
       [](GridFixture& fx) {
         // visualRect answers in viewport coordinates, so the click goes to the viewport and not
         // to the grid itself.
         testing_support::Click(fx.grid->viewport(), fx.grid->visualRect(fx.grid->model()->index(3, 1)).center());
       },
       "Entry4"},
      {"arrow down", [](GridFixture& fx) { fx.Key(Qt::Key_Down); }, "Entry2"},
      {"arrow down past the last shown row",
       [](GridFixture& fx) {
         // Six presses from Entry1 end on Entry7, which lies below the first screenful and needs
         // the dataset to scroll.
         for (int i = 0; i < 6; ++i) fx.Key(Qt::Key_Down);
       },
       "Entry7"},
      {"page down", [](GridFixture& fx) { fx.Key(Qt::Key_PageDown); },
       "Entry" + std::to_string(1 + GridFixture(1).grid->VisibleRows())},
      {"ctrl end then arrow up", [](GridFixture& fx) {
         fx.Key(Qt::Key_End, Qt::ControlModifier);
         fx.Key(Qt::Key_Up);
       }, "Entry11"},
      {"wheel down", [](GridFixture& fx) { testing_support::WheelDown(fx.grid->viewport(), QPointF(5, 5), 2); },
       "Entry3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture);
    // A fresh fixture puts each gesture at Entry1, whatever the case before it did.
    GridFixture fx(12);
    c.act(fx);
    EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), c.selected);
    EXPECT_EQ(fx.Selected(), c.selected);
    // Moving through the rows must not leave the dataset in an edit state.
    EXPECT_EQ(fx.data->State(), dsBrowse);
  }
}

TEST(DataGrid, IsReadOnlyWithWholeRowsResizableColumnsAndTabsBetweenColumns) {
  GridFixture fx(3);
  EXPECT_EQ(fx.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(fx.grid->model()->flags(fx.grid->model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(fx.grid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(fx.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_TRUE(fx.grid->tabKeyNavigation());
  const QPalette palette = fx.grid->palette();
  // With equal colours the chosen row stays as visible when the window loses activation.
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Active, QPalette::Highlight));
  fx.grid->setColumnWidth(0, 77);
  fx.data->Next();
  EXPECT_EQ(fx.grid->columnWidth(0), 77) << "a width the user set stays while the rows move";
  // Tab changes the column only; the dataset stays on Entry2, where Next() put it.
  fx.Key(Qt::Key_Tab);
  EXPECT_EQ(fx.grid->currentIndex().column(), 1);
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Entry2");
}

TEST(DataGrid, CtrlTabLeavesTheGridForTheNextOrPreviousControlWhileTabStaysInside) {
  GridFixture fx(3);
  auto* before = new QLineEdit(&fx.form);
  auto* after = new QLineEdit(&fx.form);
  QWidget::setTabOrder(before, fx.grid);
  QWidget::setTabOrder(fx.grid, after);
  before->show();
  after->show();
  // A widget gets the keyboard focus only in the active window, which the checks below rely on.
  fx.form.activateWindow();
  struct Case {
    const char* keys;
    int key;
    Qt::KeyboardModifiers modifiers;
    QWidget* focused;
  };
  for (const Case& c : {Case{"Tab", Qt::Key_Tab, Qt::NoModifier, fx.grid},
                        Case{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, fx.grid},
                        Case{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, after},
                        Case{"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, before}}) {
    SCOPED_TRACE(c.keys);
    // The earlier case may have moved the focus away, so each one starts from the grid again.
    fx.grid->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(fx.grid->hasFocus());
    // The key as the window system delivers it, to the focus widget.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    // sendEvent returns after the event is handled, so the focus can be checked at once.
    QApplication::sendEvent(fx.grid, &press);
    EXPECT_EQ(QApplication::focusWidget(), c.focused);
  }
}

// Fault: the press of a double click on another row moved the dataset,
// which resets the model, and Qt then dropped the double click.
TEST(DataGrid, ADoubleClickReportsTheRowItLandsOnCurrentOrNot) {
  GridFixture fx(12);
  std::vector<int> reported;
  // Packs the active Num and the reported row into one number: 403 is record 4 active while row 3
  // is reported. Both have to agree at the moment the signal arrives.
  QObject::connect(fx.grid, &QAbstractItemView::doubleClicked,
                   [&](const QModelIndex& index) { reported.push_back(fx.ActiveNum() * 100 + index.row()); });
  // Works out the position anew on each call, as an index or rectangle kept from before may be
  // stale once the dataset has moved.
  const auto at = [&](int row) { return fx.grid->visualRect(fx.grid->model()->index(row, 1)).center(); };
  // The first double click lands on a row that is not current, the second on the same row now that
  // it is, and the third on another row above it.
  testing_support::DoubleClick(fx.grid->viewport(), at(3));
  testing_support::DoubleClick(fx.grid->viewport(), at(3));
  testing_support::DoubleClick(fx.grid->viewport(), at(1));
  EXPECT_EQ(reported, (std::vector<int>{403, 403, 201}));
  EXPECT_EQ(fx.Selected(), "Entry2");
}
