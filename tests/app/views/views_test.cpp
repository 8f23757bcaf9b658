// The main window's nine views: how a button, a menu item or a tab chooses
// one, what each shows, and the record controls' enabled state.
#include "app/journal_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "app/forms/main_form.h"
#include "support/qt/gestures.h"
#include "ui/picture/bmp_writer.h"
#include "app/forms/main_menu.h"
#include "ui/grid/data_grid.h"
#include "ui/interaction/modal_result.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/scroll_box.h"

using app_testing::JournalTest;
using app_testing::Kind;
using app_testing::StoredRows;

namespace {

// view counts from 1. title is expected both in ActionLabel and as the window title; menu_item is
// the object name of the menu's action, not its text.
struct ViewCase {
  int view;
  const char* page;
  const char* title;
  const char* menu_item;
};

// In view order, because tests reach the case of a view as kViewCases[view - 1].
constexpr ViewCase kViewCases[] = {
    {1, "Journal", "Browsing All Zelvo Journal Entries", "Recipients2"},
    {2, "Activities", "Browsing All Zelvo Activity Entries", "AccountTransactions1"},
    {3, "Photos", "Browsing All Zelvo Photos", "Transactions1"},
    {4, "Internet", "Browsing All Internet Zelvo Links", "InternetLinks1"},
    {5, "Color ID", "Zelvo Colors and Identification", "ColorID1"},
    {6, "Feeding Habits", "Zelvo Feeding Habits", "FeedingHabits1"},
    {7, "Personality Traits", "Zelvo Personality Traits", "PersonalityTraits1"},
    {8, "Health Tips", "Zelvo Health Tips", "Health1"},
    {9, "Definitions", "Zelvo Definitions", "TankMaintenance1"},
};

// The base fixture is constructed before form_ and destroyed after it, so the form lives inside
// the fixture's life. Tests act on the form and read the result through the lookups below, which
// find parts by object name.
class ViewsTest : public JournalTest {
 protected:
  // A widget counts as visible only when its window is shown, and ExpectView checks visibility.
  ViewsTest() { form_.show(); }

  template <class T>
  T* Child(const QString& name) const {
    // ASSERT cannot be used in a function that returns a value, so a missing child is reported
    // here and null is still returned.
    T* child = form_.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
  }
  QTabWidget* Pad() const { return Child<QTabWidget>("FunctionPad"); }
  bool Enabled(const char* name) const { return Child<QWidget>(QString::fromLatin1(name))->isEnabled(); }
  bool MenuEnabled(const char* name) const {
    return MenuItem(form_.menuBar(), QString::fromLatin1(name))->isEnabled();
  }
  DataGrid* Grid(int view) const { return Child<DataGrid>(QStringLiteral("Type%1Grid").arg(view)); }
  ScrollBox* Detail(int view) const {
    return Child<ScrollBox>(QStringLiteral("Type%1Detail").arg(view));
  }
  QString ActionCaption() const { return Child<QLabel>("ActionLabel")->text(); }

  // Expects view to be shown with its record controls enabled (or not).
  void ExpectView(const ViewCase& c, bool records) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(form_.Mode(), QStringLiteral("Type%1").arg(c.view));
    EXPECT_TRUE(Pad()->isVisible());
    // Views count from 1 and tabs from 0: view 5 is tab 4.
    EXPECT_EQ(Pad()->currentIndex(), c.view - 1);
    EXPECT_EQ(Pad()->tabText(c.view - 1), c.page);
    EXPECT_EQ(ActionCaption(), c.title);
    EXPECT_EQ(form_.windowTitle(), c.title);
    EXPECT_TRUE(Enabled("NewBut"));
    EXPECT_TRUE(MenuEnabled("NewMenuBut"));
    EXPECT_EQ(Enabled("EditBut"), records);
    EXPECT_EQ(Enabled("DeleteBut"), records);
    EXPECT_EQ(MenuEnabled("EditMenuBut"), records);
    EXPECT_EQ(MenuEnabled("DeleteMenuBut"), records);
    // Only views 1 to 4 have a grid and a pane; without rows the grid is disabled but the pane
    // hidden.
    if (c.view <= 4) {
      EXPECT_EQ(Grid(c.view)->isEnabled(), records);
      EXPECT_EQ(Detail(c.view)->isVisible(), records);
    }
  }

  mutable TMainForm form_;
};

TEST_F(ViewsTest, ButtonMenuItemAndTabEachShowTheirViewWithItsTitleAndControls) {
  // One row in each table, since an empty one would disable the record controls, and the loop
  // below expects them enabled for views 1 to 4.
  for (int kind = 1; kind <= 4; ++kind) AddRow(kind, "first", 1000);
  const std::vector<std::pair<const char*, std::function<void(const ViewCase&)>>> ways = {
      {"button",
       [&](const ViewCase& c) {
         Child<QToolButton>(QStringLiteral("Type%1But").arg(c.view))->click();
       }},
      {"menu", [&](const ViewCase& c) {
         MenuItem(form_.menuBar(), QString::fromLatin1(c.menu_item))->trigger();
       }},
      {"tab", [&](const ViewCase& c) {
         // Start from another page, so that the tab is a change.
         form_.SetMode(QStringLiteral("Program Options"));
         // Qt reports a tab change only when the index differs. View 1 is tab 0, so it starts from
         // tab 1; views 2 to 9 are tabs 1 to 8 and start from tab 0.
         Pad()->setCurrentIndex(c.view == 1 ? 1 : 0);
         Pad()->setCurrentIndex(c.view - 1);
       }},
  };
  for (const auto& [way, choose] : ways) {
    SCOPED_TRACE(way);
    for (const ViewCase& c : kViewCases) {
      choose(c);
      ExpectView(c, c.view <= 4);
    }
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ViewsTest, AnEmptyTableShowsADisabledGridAHiddenPaneAndNoEditOrDelete) {
  for (int view = 1; view <= 4; ++view) {
    form_.SetMode(QStringLiteral("Type%1").arg(view));
    form_.ListData();
    ExpectView(kViewCases[view - 1], false);
  }
}

TEST_F(ViewsTest, GridsListTheRowsAndTheDetailPaneShowsTheCurrentOneReadOnly) {
  AddRow(1, "Water change", 1000);
  AddRow(1, "New plant", 1001);
  // PersonButClick is the handler that shows the journal view; the rows are added first, so they
  // are there when it lists them.
  form_.PersonButClick();
  EXPECT_EQ(Grid(1)->model()->rowCount(), 2);
  EXPECT_EQ(Grid(1)->model()->headerData(1, Qt::Horizontal).toString(), "Journal Entry Name");
  auto* name = Detail(1)->findChild<QLineEdit*>("JournalNameEdit");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isReadOnly());
  const QString shown = name->text();
  EXPECT_TRUE(shown == "Water change" || shown == "New plant") << shown.toStdString();
  // Typing into the pane changes nothing.
  app_testing::TypeKeys(name, "x");
  EXPECT_EQ(Module().Type1Table->State(), dsBrowse);
}

TEST_F(ViewsTest, APictureOfForeignBytesShowsAnEmptyFrameWithoutAnError) {
  for (const char* bytes : {"not a picture at all", "BM\x10\0\0\0cut short"}) {
    Module().Type3Table->Insert();
    Module().Type3Table->FieldByName("ResourceName")->SetAsString("broken");
    Module().Type3Table->FieldByName("Pic")->SetAsString(bytes);
    Module().Type3Table->Post();
  }
  AddRow(3, "last", 1002);
  form_.Transactions1Click();
  auto* picture = Detail(3)->findChild<PictureBox*>("PicImage");
  ASSERT_NE(picture, nullptr);
  for (Module().Type3Table->First(); !Module().Type3Table->Eof(); Module().Type3Table->Next()) {
    // repaint draws at once, where update would only queue the drawing, so each row has its turn
    // on the screen before the next is taken.
    form_.repaint();
  }
  Module().Type3Table->First();
  EXPECT_TRUE(picture->Picture().isNull());
  EXPECT_TRUE(Errors().empty());
}

// Fault: the photo's picture was cut off at the pane's foot and needed
// scrolling, stretched out of its shape.
TEST_F(ViewsTest, ThePhotoViewShowsTheWholePictureInItsShapeWithoutScrolling) {
  QImage photo(240, 200, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  Module().Type3Table->Insert();
  Module().Type3Table->FieldByName("ResourceName")->SetAsString("Teal");
  // toStdString keeps the length of the byte array, so zero bytes in the bitmap do not end it
  // early.
  Module().Type3Table->FieldByName("Pic")->SetAsString(EncodeBmp24(photo).toStdString());
  Module().Type3Table->Post();
  form_.Transactions1Click();
  auto* picture = Detail(3)->findChild<PictureBox*>("PicImage");
  ASSERT_NE(picture, nullptr);
  ASSERT_FALSE(picture->Picture().isNull());
  // Starts as an invalid size of -1 by -1, so the first window passes the width check; the second
  // must then show the picture larger than the first did.
  QSize shown;
  for (const QSize window : {form_.size(), QSize(1000, 800)}) {
    SCOPED_TRACE(window.width());
    form_.resize(window);
    // The layout reacts to the resize through events, so they are handled before any rectangle is
    // read.
    QApplication::processEvents();
    const QRect pane = Detail(3)->viewport()->rect();
    // PictureRect is in the box's own coordinates; mapped to the viewport it can be compared with
    // the pane.
    const QRect drawn(picture->mapTo(Detail(3)->viewport(), picture->PictureRect().topLeft()),
                      picture->PictureRect().size());
    EXPECT_FALSE(Detail(3)->verticalScrollBar()->isVisible());
    EXPECT_TRUE(pane.contains(drawn)) << drawn.y() << "+" << drawn.height() << " in " << pane.height();
    // The height must follow the photo's 240 to 200: a drawn width of 120 needs a height of 100,
    // give or take one pixel for rounding.
    EXPECT_NEAR(drawn.width() * 200.0 / 240.0, drawn.height(), 1.0);
    EXPECT_GT(drawn.width(), shown.width());
    shown = drawn.size();
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ViewsTest, InformationPagesShowTheirHeadingPictureAndFixedText) {
  const char* headings[] = {"Color and Identification", "Feeding Habits", "Personality Traits",
                            "Health Tips", "Definitions"};
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    // The information pages are views 5 to 9, so n = 1 is view 5. The page is read without being
    // chosen.
    QWidget* page = form_.ViewPage(4 + n);
    auto* heading = page->findChild<QLabel*>(QStringLiteral("Info%1Heading").arg(n));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), headings[n - 1]);
    auto* memo = page->findChild<QPlainTextEdit*>(QStringLiteral("Memo%1").arg(n));
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_GT(memo->toPlainText().size(), 500);
    auto* image = page->findChild<PictureBox*>(QStringLiteral("Image%1").arg(n));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->Picture().isNull());
  }
}

// Fault: the first click of a double click on another row moved to it and
// the double click was lost; a second double click was needed.
TEST_F(ViewsTest, ADoubleClickOnAGridRowEditsThatRowCurrentOrNot) {
  const char* name_fields[] = {"JournalName", "ActivityName", "ResourceName", "LinkName"};
  for (int view = 1; view <= 4; ++view) {
    SCOPED_TRACE(view);
    AddRow(view, "a first", 1000);
    AddRow(view, "b second", 1001);
    form_.SetMode(QStringLiteral("Type%1").arg(view));
    form_.ListData();
    DataGrid* grid = Grid(view);
    TVarnelTable* table = RecordTables()[view - 1];
    // The rounds cover both cases: the second "b second" is double-clicked while it is current
    // already, and "a first" then needs a move back.
    for (const char* row : {"b second", "b second", "a first"}) {
      SCOPED_TRACE(row);
      // The rows are expected in the order of their names, so "a first" is at index 0 and "b
      // second" at 1.
      const int shown = row[0] == 'a' ? 0 : 1;
      QString edited;
      // Set before the double click, because the dialog is answered while the click is still being
      // handled. The callback notes the name in the row the table stands on, then cancels, so the
      // rows stay as they are for the next round.
      ui_->ScriptDialog(
          [&](QDialog&) {
            edited = QString::fromStdString(table->FieldByName(name_fields[view - 1])->AsString());
            return static_cast<int>(mrCancel);
          },
          QStringLiteral("Type%1EditForm").arg(view));
      const size_t dialogs = ui_->CallsOf(Kind::Modal).size();
      testing_support::DoubleClick(grid->viewport(), grid->visualRect(grid->model()->index(shown, 0)).center());
      EXPECT_EQ(ui_->CallsOf(Kind::Modal).size(), dialogs + 1);
      EXPECT_EQ(edited, row);
    }
  }
  EXPECT_EQ(ui_->UnusedAnswers(), 0u);
}

TEST_F(ViewsTest, NewOnAnInformationPageIsEnabledAndDoesNothing) {
  form_.ColorID1Click();
  EXPECT_TRUE(Enabled("NewBut"));
  Child<QPushButton>("NewBut")->click();  // an unscripted dialog would fail the test
  EXPECT_TRUE(StoredRows("type1.dat").empty());
  for (int kind = 1; kind <= 4; ++kind) EXPECT_EQ(app_testing::StoredCounter(kind), 1000);
  EXPECT_EQ(Module().Type1Table->State(), dsBrowse);
  EXPECT_EQ(ui_->Calls().size(), 0u);
}

// Fault: "at the end" stood for "no rows", so a grid scrolled past its
// last row was disabled when the keeper came back to its view.
TEST_F(ViewsTest, AGridLeftAtItsEndStaysEnabledWhenTheViewIsChosenAgain) {
  AddRow(1, "one", 1000);
  AddRow(1, "two", 1001);
  form_.PersonButClick();
  // Last and then Next runs past the last row: Eof is true although the table has two rows. The
  // assertion makes sure that this case is really met before the view is left and chosen again.
  Module().Type1Table->Last();
  Module().Type1Table->Next();
  ASSERT_TRUE(Module().Type1Table->Eof());
  form_.ColorID1Click();
  form_.PersonButClick();
  ExpectView(kViewCases[0], true);
}

TEST_F(ViewsTest, AfterAHelpItemNewEditAndDeleteActOnNoViewUntilOneIsChosen) {
  AddRow(1, "one", 1000);
  form_.PersonButClick();
  for (const char* item : {"UserGuide1", "TechnicalSupport1", "About1", "ExitMenuBut"}) {
    SCOPED_TRACE(item);
    // QLatin1String compares the characters; == on two const char* would compare addresses.
    if (QLatin1String(item) == QLatin1String("About1")) {
      ui_->ScriptDialog(ScriptedInteraction::Returning(mrOk), "AboutForm");
    }
    if (QLatin1String(item) == QLatin1String("ExitMenuBut")) ui_->AnswerQuestion(false);
    MenuItem(form_.menuBar(), QString::fromLatin1(item))->trigger();
    // Called as handlers, not through the buttons, so they run even where a button is disabled.
    form_.NewButClick();
    form_.EditButClick();  // shows the notebook again, title unchanged
    form_.DeleteButClick();
    EXPECT_EQ(ActionCaption(), "Browsing All Zelvo Journal Entries");
    EXPECT_EQ(StoredRows("type1.dat").size(), 1u);
    EXPECT_EQ(app_testing::StoredCounter(1), 1000);
    EXPECT_TRUE(Pad()->isVisible());
  }
  // Counted over all four rounds: a single question means that Delete asked nothing in any of
  // them.
  EXPECT_TRUE(ui_->CallsOf(Kind::Question).size() == 1u);  // the declined exit only
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
