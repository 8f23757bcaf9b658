// The main window's frame: the first activation and its welcome panel, the
// exit question, closing, the Help menu and the speed buttons.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

#include "app/forms/help_pages.h"
#include "app/forms/main_form.h"
#include "app/forms/main_menu.h"
#include "app/forms/welcome_offset.h"
#include "forms_fixture.h"
#include "platform/exceptions.h"
#include "ui/interaction/modal_result.h"
#include "ui/picture/picture_box.h"

using app_testing::FormsTest;
using app_testing::Kind;

namespace {

// Checks the main window through its named child widgets, its mode string and the calls recorded
// by the scripted interaction, which stands in for message boxes, questions and the web browser.
// The offset arithmetic of the welcome panel is tested first by itself, then again as the panel's
// real position. The window tests build a form, show it, which triggers the first activation, and
// then act on it. Answers to questions must be scripted before the click that asks them.
template <class T>
T* Child(const QWidget& form, const char* name) {
  T* child = form.findChild<T*>(QString::fromLatin1(name));
  // EXPECT is used because gtest's ASSERT macros need a function returning void. The failure is
  // recorded and the null pointer still goes back to the caller.
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// The name must belong to a PictureBox of the form, as the result of the search is used unchecked.
bool Loaded(const QWidget& form, const QString& name) {
  return !form.findChild<PictureBox*>(name)->Picture().isNull();
}

}  // namespace

TEST(WelcomeOffset, CentresHalvesToEvenAndKeepsFivePixelsFromTheEdge) {
  struct Case {
    int area, panel, offset;
  };
  // The offset is half the difference, with ties going to the even number, and at least 5. For 634
  // and 271 that is 363 / 2 = 181.5, giving 182, while 370 and 245 give 62.5 and so 62, which
  // rounding half up would make 63. The last case takes the largest int as the panel, and the
  // difference still fits an int.
  for (const Case& c : {Case{634, 271, 182},   // 181.5 -> 182
                        Case{632, 271, 180},   // 180.5 -> 180
                        Case{370, 245, 62},    // 62.5 -> 62
                        Case{371, 245, 63},    // exact
                        Case{282, 271, 6},     // 5.5 -> 6
                        Case{280, 271, 5},     // 4.5 -> 4, raised to 5
                        Case{271, 271, 5},     // 0 -> 5
                        Case{200, 271, 5},     // panel larger than the area
                        Case{198, 271, 5},     // -36.5 -> -36 -> 5
                        Case{0, 2147483647, 5}}) {
    EXPECT_EQ(WelcomeOffset(c.area, c.panel), c.offset) << c.area << " " << c.panel;
  }
}

using MainFormTest = FormsTest;

TEST_F(MainFormTest, FirstActivationCentresTheWelcomePanelAndLoadsEveryPicture) {
  TMainForm form;
  // Read before show(), so the change to "Program Options" below is the work of the first
  // activation.
  EXPECT_EQ(form.Mode(), "Introduction Window");
  form.show();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(form.centralWidget()->size(), QSize(634, 481));
  EXPECT_EQ(form.windowTitle(), "Zelvo Care & Maintenance Software");
  EXPECT_EQ(form.Mode(), "Program Options");
  EXPECT_FALSE(Child<QCheckBox>(form, "InitialLoadCB")->isChecked());
  auto* panel = Child<QWidget>(form, "OptionsGB");
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(Child<QTabWidget>(form, "FunctionPad")->isVisible());
  // Results area 634 x 370 under the three strips: 181.5 -> 182, 62.5 -> 62.
  EXPECT_EQ(Child<QWidget>(form, "ResultsPanel")->size(), QSize(634, 370));
  EXPECT_EQ(panel->pos(), QPoint(182, 62));
  EXPECT_EQ(Child<PictureBox>(form, "PicImage")->Picture().size(),
            app_testing::kWelcomePictureSize);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Loaded(form, QStringLiteral("Image%1").arg(i))) << i;
  EXPECT_EQ(Child<QLabel>(form, "ActionLabel")->text(), "Click One of the Buttons Above to Begin");
  for (const char* name : {"NewBut", "EditBut", "DeleteBut"}) {
    EXPECT_FALSE(Child<QPushButton>(form, name)->isEnabled()) << name;
  }
}

TEST_F(MainFormTest, LaterActivationsAndShowsChangeNothing) {
  TMainForm form;
  form.show();
  // A mode that the first activation does not set: were its work repeated, "Program Options" would
  // replace it.
  form.SetMode("Help-About");  // back from the about box
  // With the picture gone, loading it a second time would raise an error box, which the last check
  // would catch.
  folder_.RemovePicture("zelvopic1.jpg");
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(&form, &activate);
  form.FormActivate();
  form.hide();
  form.show();
  // Delivers events still in the queue, so a late activation would do its work before the checks.
  QApplication::processEvents();
  EXPECT_EQ(form.Mode(), "Help-About");
  EXPECT_TRUE(Child<QWidget>(form, "OptionsGB")->isVisible());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MainFormTest, AWelcomePanelLargerThanTheResultsAreaSitsAtFiveFive) {
  TMainForm form;
  form.resize(240, 260);
  form.show();
  const QSize area = Child<QWidget>(form, "ResultsPanel")->size();
  // Confirms that the window really shrank. If it had stayed larger than the panel, the position
  // would test plain centring and not the lower limit of 5.
  ASSERT_LT(area.width(), 271);
  ASSERT_LT(area.height(), 245);
  EXPECT_EQ(Child<QWidget>(form, "OptionsGB")->pos(), QPoint(5, 5));
}

TEST_F(MainFormTest, AMissingPictureShowsOneErrorStopsTheLaterLoadsAndKeepsThePanelHidden) {
  struct Case {
    const char* missing;
    int loaded_information_pictures;  // Image1 .. ImageN were loaded
  };
  // Pictures load in the order PicImage, Image1 to Image5. Without the first file nothing loads;
  // without purple1.bmp the loading stops after Image2, so Image3 to Image5 stay empty.
  for (const Case& c : {Case{"zelvopic1.jpg", 0}, Case{"purple1.bmp", 2}}) {
    SCOPED_TRACE(c.missing);
    // A new folder and interaction for each case bring back the picture removed by the case before
    // and start the error count at zero.
    app_testing::JournalFolder folder;
    testing_support::TestInteraction ui;
    folder.RemovePicture(c.missing);
    TMainForm form;
    form.show();
    form.FormActivate();  // the error box closing activates the window again
    QApplication::processEvents();
    const auto errors = ui->CallsOf(Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Zelvo Maintenance Software");
    EXPECT_TRUE(errors[0].text.contains(folder.path() + "/pics/" + c.missing)) << errors[0].text.toStdString();
    EXPECT_FALSE(Child<QWidget>(form, "OptionsGB")->isVisible());
    // The mode changes even though the loading failed.
    EXPECT_EQ(form.Mode(), "Program Options");
    EXPECT_EQ(Loaded(form, "PicImage"), c.loaded_information_pictures > 0);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(Loaded(form, QStringLiteral("Image%1").arg(i)),
                i <= c.loaded_information_pictures)
          << i;
    }
  }
}

TEST_F(MainFormTest, ExitAsksAndOnlyYesClosesTheWindow) {
  struct Case {
    bool from_menu;
    bool yes;
  };
  for (const Case& c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(std::string(c.from_menu ? "menu" : "button") + (c.yes ? " yes" : " no"));
    testing_support::TestInteraction ui;
    TMainForm form;
    int closes = 0;
    form.SetCloseHook([&closes] { ++closes; });
    form.show();
    // Scripted ahead of the click, because the question is asked and answered while the click is
    // being handled.
    ui->AnswerQuestion(c.yes);
    if (c.from_menu) {
      MenuItem(form.menuBar(), "ExitMenuBut")->trigger();
    } else {
      Child<QPushButton>(form, "ExitBut")->click();
    }
    const auto questions = ui->CallsOf(Kind::Question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Exit Zelvo Care & Maintenance Software?");
    // The mode is the same after either answer; the window's visibility and the hook count tell
    // yes from no.
    EXPECT_EQ(form.Mode(), "Exit System");
    EXPECT_EQ(form.isVisible(), !c.yes);
    EXPECT_EQ(closes, c.yes ? 1 : 0);
  }
}

TEST_F(MainFormTest, TheCloseBoxAsksNothingAndAFailingCloseKeepsTheWindowOpen) {
  TMainForm form;
  bool fail = true;
  int closes = 0;
  // Captures by reference, so the test can let the second close succeed by clearing fail. The
  // count goes up before the throw, which is why two attempts give 2.
  form.SetCloseHook([&] {
    ++closes;
    if (fail) throw Exception("Record locked by another user.");
  });
  form.show();
  // The hook's exception does not leave close(): it ends as a refused close and one error box
  // carrying its text.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].title, "Zelvo Maintenance Software");
  EXPECT_EQ(errors[0].text, "Record locked by another user.");
  fail = false;
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(ui_->CallsOf(Kind::Question).empty());
}

TEST_F(MainFormTest, HelpItemsOpenTheirPagesUnderExampleCom) {
  struct Case {
    const char* item;
    const char* mode;
    const char* address;
  };
  TMainForm form;
  form.show();
  for (const Case& c : {Case{"UserGuide1", "Help-UsersGuide", kUserGuideAddress},
                        Case{"TechnicalSupport1", "Help-Helpdesk", kHelpdeskAddress}}) {
    // One form serves both items and the recorded calls add up, so each item is measured against
    // the count before it.
    const size_t before = ui_->CallsOf(Kind::WebAddress).size();
    MenuItem(form.menuBar(), c.item)->trigger();
    const auto opened = ui_->CallsOf(Kind::WebAddress);
    ASSERT_EQ(opened.size(), before + 1) << c.item;
    EXPECT_EQ(opened.back().text, c.address);
    const QUrl url(opened.back().text);
    EXPECT_EQ(url.scheme(), "https");
    // The dot in ".example.com" matters: a host such as "myexample.com" would pass a test for the
    // bare ending.
    EXPECT_TRUE(url.host() == "example.com" || url.host().endsWith(".example.com")) << c.item;
    EXPECT_EQ(form.Mode(), c.mode);
  }
  // Each item is compared with its own constant, so equal constants would hide two swapped pages.
  // QString makes this a comparison of text, not of pointers.
  EXPECT_NE(QString(kUserGuideAddress), QString(kHelpdeskAddress));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(MainFormTest, SpeedButtonsShowTheirGlyphsOverCaptionsThatReadWhole) {
  TMainForm form;
  form.show();
  const char* const captions[] = {"Journal", "Activities", "Photos",    "Internet",   "Color ID",
                                  "Feeding", "Personality", "Health", "Definitions"};
  for (int i = 0; i < 9; ++i) {
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData() stays valid throughout the call.
    auto* button = Child<QToolButton>(form, QStringLiteral("Type%1But").arg(i + 1).toLatin1().constData());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), captions[i]);
    EXPECT_EQ(button->size(), QSize(47, 42));
    EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << captions[i];
    // The style draws the caption inside the button's frame, cut at its edges.
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // With a frame of 2 pixels, for example, a caption may take up to 47 - 2 * 2 = 43 pixels.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 2 * frame)
        << captions[i];
  }
}
