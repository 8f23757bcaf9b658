// The main window driven by real key strokes on an X display: from a record
// grid the keyboard reaches every button of the window. Tab moves between
// the grid's columns, Ctrl+Tab and Ctrl+Shift+Tab leave the grid, Tab and
// Shift+Tab then go round the window's controls; the speed buttons, which
// take no focus, are reached through their twins in the Views menu.
#include "app/journal_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>

#include <set>
#include <string>

#include "app/forms/main_form.h"
#include "support/qt/on_screen.h"
#include "support/qt/x_keys.h"
#include "ui/grid/data_grid.h"
#include "ui/interaction/modal_result.h"

namespace app_testing {
namespace {

using testing_support::XKeys;

class MainWindowKeys : public JournalTest {
 protected:
  MainWindowKeys() {
    for (int n = 1; n <= 3; ++n) AddRow(1, "Entry " + std::to_string(n), 1000 + n);
    form_.show();
    testing_support::WaitUntilExposed(form_);
    form_.PersonButClick();
  }

  void SetUp() override {
    if (!keys_.Available()) GTEST_SKIP() << keys_.Why().toStdString();
  }

  // Gives form_ the keyboard and the focus to the journal's grid.
  void FocusGrid() {
    form_.activateWindow();
    while (QApplication::activeWindow() != &form_) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Grid()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Grid()->hasFocus());
  }
  DataGrid* Grid() const { return form_.findChild<DataGrid*>("Type1Grid"); }
  static std::string FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? "(none)" : focus->objectName().toStdString();
  }

  XKeys keys_;
  TMainForm form_;
};

TEST_F(MainWindowKeys, TabStaysInTheGridAndCtrlTabLeavesItBothWays) {
  FocusGrid();
  const int column = Grid()->currentIndex().column();
  keys_.Stroke("Tab");
  EXPECT_EQ(QApplication::focusWidget(), Grid());
  EXPECT_NE(Grid()->currentIndex().column(), column);

  keys_.Stroke("Tab", {"Control_L"});
  QWidget* detail = form_.findChild<QWidget*>("Type1Detail");
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_TRUE(detail->isAncestorOf(QApplication::focusWidget())) << FocusName();

  FocusGrid();
  keys_.Stroke("Tab", {"Control_L", "Shift_L"});
  EXPECT_NE(qobject_cast<QTabBar*>(QApplication::focusWidget()), nullptr) << FocusName();
}

TEST_F(MainWindowKeys, TabAndShiftTabFromTheGridReachEveryPushButton) {
  std::set<std::string> buttons;
  for (QPushButton* button : form_.findChildren<QPushButton*>()) buttons.insert(button->objectName().toStdString());
  ASSERT_EQ(buttons, (std::set<std::string>{"NewBut", "EditBut", "DeleteBut", "ReportsBut", "GraphsBut", "ExitBut"}));
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "Ctrl+Tab, then Tab" : "Ctrl+Shift+Tab, then Shift+Tab");
    FocusGrid();
    const QStringList modifiers = forward ? QStringList{} : QStringList{"Shift_L"};
    keys_.Stroke("Tab", QStringList{"Control_L"} + modifiers);
    std::set<std::string> reached;
    // Round the window once, back to the grid.
    for (int strokes = 0; QApplication::focusWidget() != Grid() && strokes < 100; ++strokes) {
      reached.insert(FocusName());
      keys_.Stroke("Tab", modifiers);
    }
    EXPECT_EQ(QApplication::focusWidget(), Grid()) << FocusName();
    for (const std::string& button : buttons) EXPECT_EQ(reached.count(button), 1u) << button;
  }
}

TEST_F(MainWindowKeys, SpaceOnReportsOrGraphsReachedFromTheGridOpensItsWindow) {
  for (const char* name : {"ReportsBut", "GraphsBut"}) {
    SCOPED_TRACE(name);
    FocusGrid();
    keys_.Stroke("Tab", {"Control_L", "Shift_L"});
    for (int strokes = 0; FocusName() != name && strokes < 100; ++strokes) keys_.Stroke("Tab", {"Shift_L"});
    ASSERT_EQ(FocusName(), name);
    const QString window = QString::fromLatin1(name) == "ReportsBut" ? "ReportForm" : "GraphForm";
    const size_t before = ui_->CallsOf(Kind::Modal).size();
    ui_->ScriptDialog(ScriptedInteraction::Returning(mrOk), window);
    keys_.Stroke("space");
    ASSERT_EQ(ui_->CallsOf(Kind::Modal).size(), before + 1);
    EXPECT_EQ(ui_->CallsOf(Kind::Modal).back().text, window);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MainWindowKeys, TheViewsMenuReachesWhatEverySpeedButtonDoes) {
  // The menu items' mnemonics, in the speed buttons' order.
  const char* const letters[] = {"j", "a", "p", "l", "c", "f", "r", "h", "d"};
  for (int view = 1; view <= 9; ++view) {
    SCOPED_TRACE(view);
    form_.PersonButClick();
    FocusGrid();
    keys_.Stroke("v", {"Alt_L"});
    keys_.Stroke(letters[view - 1]);
    EXPECT_EQ(form_.Mode(), QStringLiteral("Type%1").arg(view));
  }
}

}  // namespace
}  // namespace app_testing
