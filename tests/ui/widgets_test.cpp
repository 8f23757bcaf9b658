// The form-building helpers: docking, the splitter, the scroll box, the
// window placement, fonts and the buttons of a kind.
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

#include "ui/interaction/modal_result.h"
#include "support/qt/gestures.h"
#include "ui/widgets/align.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/scroll_box.h"
#include "ui/widgets/splitter.h"
#include "ui/widgets/status_bar.h"
#include "ui/widgets/window_placement.h"

namespace {

using testing_support::SendMouse;

// A plain child owned by parent. Docking keeps only its thickness, the height at top or bottom and
// the width at the sides, and stretches the rest, so callers pass 0 for what is not used.
QWidget* Docked(QWidget* parent, Align align, int width, int height) {
  auto* child = new QWidget(parent);
  child->resize(width, height);
  SetAlign(child, align);
  return child;
}

}  // namespace

TEST(Align, DockedControlsShareTheParentTopsBottomsSidesThenClient) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget* top = Docked(&parent, Align::Top, 0, 10);
  // A hidden control keeps its place in the docking order but takes no room until it is shown.
  QWidget* hidden = Docked(&parent, Align::Top, 0, 7);
  hidden->hide();
  QWidget* bottom = Docked(&parent, Align::Bottom, 0, 15);
  QWidget* left = Docked(&parent, Align::Left, 30, 0);
  QWidget* right = Docked(&parent, Align::Right, 20, 0);
  QWidget* client = Docked(&parent, Align::Client, 0, 0);
  QWidget* top2 = Docked(&parent, Align::Top, 0, 5);  // docked last, still a top
  parent.show();
  struct Case {
    QWidget* widget;
    QRect geometry;
  };
  // Tops take 10 + 5 and the bottom 15 at full width first, leaving 70 of the 100 in height to the
  // sides; the client gets 200 - 30 - 20 = 150 between them.
  for (const Case& c : {Case{top, QRect(0, 0, 200, 10)}, Case{top2, QRect(0, 10, 200, 5)},
                        Case{bottom, QRect(0, 85, 200, 15)}, Case{left, QRect(0, 15, 30, 70)},
                        Case{right, QRect(180, 15, 20, 70)}, Case{client, QRect(30, 15, 150, 70)}}) {
    EXPECT_EQ(c.widget->geometry(), c.geometry);
  }
  parent.resize(300, 120);
  EXPECT_EQ(client->geometry(), QRect(30, 15, 250, 90));
  // Once shown, it takes its 7 pixels between the two tops, in docking order, which moves top2
  // from 10 to 17.
  hidden->show();
  EXPECT_EQ(top2->geometry(), QRect(0, 17, 300, 5));
  delete left;  // a deleted control leaves its room to the others
  // The one-pixel change makes the parent lay out again. The client then starts at x 0 and y 10 +
  // 7 + 5 = 22, and is 300 - 20 wide and 121 - 22 - 15 = 84 high.
  parent.resize(300, 121);
  EXPECT_EQ(client->geometry(), QRect(0, 22, 280, 84));
}

TEST(Align, HeaderStripAndStatusBarDockAtTopAndBottom) {
  QWidget window;
  window.resize(261, 313);
  auto* header = new HeaderStrip("Select and Run Report", &window);
  QStatusBar* status = AddStatusBar(&window, "StatusBar1");
  window.show();
  EXPECT_EQ(header->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(header->width(), 261);
  EXPECT_EQ(header->Caption(), "Select and Run Report");
  EXPECT_TRUE(header->Heading()->font().bold());
  EXPECT_EQ(status->geometry(), QRect(0, 313 - 19, 261, 19));
}

TEST(Splitter, DraggingResizesTheControlBesideItAndTheClientFollows) {
  QWidget parent;
  parent.resize(300, 100);
  QWidget* grid = Docked(&parent, Align::Left, 100, 0);
  auto* splitter = new Splitter(&parent, Align::Left);
  QWidget* pane = Docked(&parent, Align::Client, 0, 0);
  parent.show();
  ASSERT_EQ(splitter->geometry(), QRect(100, 0, 3, 100));
  SendMouse(splitter, QEvent::MouseButtonPress, QPoint(1, 50));
  // Mouse positions are relative to the splitter: from 1 to 41 is 40 to the right, so the grid
  // grows from 100 to 140 and the client starts behind the 3-pixel splitter at 143.
  SendMouse(splitter, QEvent::MouseMove, QPoint(41, 50));
  SendMouse(splitter, QEvent::MouseButtonRelease, QPoint(41, 50));
  EXPECT_EQ(grid->width(), 140);
  EXPECT_EQ(pane->geometry(), QRect(143, 0, 157, 100));
  // Never past the smallest size on either side.
  SendMouse(splitter, QEvent::MouseButtonPress, QPoint(1, 50));
  SendMouse(splitter, QEvent::MouseMove, QPoint(-500, 50));
  EXPECT_EQ(grid->width(), 30);
  SendMouse(splitter, QEvent::MouseMove, QPoint(900, 50));
  // The client's minimum of 30 and the splitter's own 3 pixels come off the parent's 300, which
  // stops the grid at 267.
  EXPECT_EQ(grid->width(), 300 - 3 - 30);
}

TEST(ScrollBox, TheContentGrowsWithItsControlsAndNeverBelowTheVisibleArea) {
  ScrollBox box;
  box.resize(200, 100);
  box.show();
  auto* far = new QWidget(box.Content());
  far->setGeometry(10, 300, 50, 40);
  // A child made after its parent is shown stays hidden until shown itself, and hidden controls
  // don't count towards the content's size.
  far->show();
  EXPECT_EQ(box.Content()->height(), 340);
  EXPECT_GE(box.Content()->width(), box.viewport()->width());
  far->hide();
  EXPECT_EQ(box.Content()->size(), box.viewport()->size());
}

TEST(WindowPlacement, AWindowGetsItsClientSizeCentredOnTheScreen) {
  QWidget window;
  PlaceCentred(&window, 634, 481);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window.size(), QSize(634, 481));
  const QRect frame = window.frameGeometry();
  // Halving whole pixels can put the centre one off, so one pixel of difference is allowed.
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1);
}

TEST(FormFont, WindowsFamiliesAreDrawnWithLiberationFontsAtPixelSizes) {
  struct Case {
    const char* family;
    const char* drawn;
  };
  for (const Case& c : {Case{"Times New Roman", "Liberation Serif"}, Case{"Arial", "Liberation Sans"},
                        Case{"MS Sans Serif", "Liberation Sans"},
                        Case{"Courier New", "Liberation Mono"}}) {
    const QFont font = FormFont(c.family, 16, fsBold);
    // QFontInfo names the font actually used, where font.family() would give only the one asked
    // for, so the Liberation fonts must be installed.
    EXPECT_EQ(QFontInfo(font).family(), c.drawn) << c.family;
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_TRUE(font.bold());
  }
}

TEST(KindButton, OkAndCancelCloseTheirDialogWithTheirResult) {
  for (ButtonKind kind : {ButtonKind::Ok, ButtonKind::Cancel}) {
    QDialog dialog;
    // With a panel between them the button is not the dialog's direct child and has to find the
    // dialog further up.
    auto* panel = new QWidget(&dialog);
    QPushButton* button = AddKindButton(panel, kind, "Button");
    dialog.show();
    button->click();
    EXPECT_EQ(dialog.result(), kind == ButtonKind::Ok ? mrOk : mrCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(button->text(), kind == ButtonKind::Ok ? "OK" : "Cancel");
  }
}
