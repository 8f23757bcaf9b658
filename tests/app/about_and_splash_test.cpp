// The about box and the splash window: where they read the title picture,
// and that they read it once per show, not on every activation.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/forms/about_form.h"
#include "app/forms/main_form.h"
#include "app/forms/main_menu.h"
#include "app/forms/splash_form.h"
#include "forms_fixture.h"
#include "ui/interaction/modal_result.h"
#include "ui/picture/picture_box.h"

using app_testing::FormsTest;
using app_testing::Kind;

using AboutAndSplashTest = FormsTest;

// The main form is created before the current directory moves, so a box that looked for its
// picture relative to the current directory would miss it.
TEST_F(AboutAndSplashTest, AboutReadsThePictureFromTheStartUpFolderAfterAChangeOfDirectory) {
  TMainForm form;
  form.show();
  testing_support::TempDir elsewhere;
  // Declared after elsewhere and so destroyed before it: the directory is left before the
  // temporary folder goes.
  testing_support::ScopedCurrentDirectory moved(elsewhere.path());
  // Filled inside the script, because the box no longer exists once trigger returns. If the script
  // never ran they stay empty and the expectations below fail.
  QSize shown_picture;
  QString shown_directory;
  ui_->ScriptDialog(
      [&](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), "About Zelvo Care & Maintenance Software");
        EXPECT_EQ(box.size(), QSize(339, 464));
        shown_directory = box.findChild<QLabel*>("DirectoryLabel")->text();
        shown_picture = box.findChild<PictureBox*>("PicImage")->Picture().size();
        box.findChild<QAbstractButton*>("ExitBut")->click();
        return box.result();
      },
      "AboutForm");
  MenuItem(form.menuBar(), "About1")->trigger();
  EXPECT_EQ(form.Mode(), "Help-About");
  EXPECT_EQ(shown_directory, folder_.path());
  EXPECT_EQ(shown_picture, app_testing::kTitlePictureSize);
  const auto runs = ui_->CallsOf(Kind::Modal);
  // Stops the test here if there was no modal run, since the next line reads the first one.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].result, mrOk);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(form.findChildren<TAboutForm*>().size(), 0);  // freed after closing
}

TEST_F(AboutAndSplashTest, AMissingTitlePictureFailsOncePerShowNotOnEveryActivation) {
  struct Case {
    const char* form;
    // Each case builds its own window, as the about box must be given its directory before it is
    // shown while the splash takes none.
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const QString start_folder = folder_.path();
  const Case cases[] = {
      {"about box",
       [start_folder] {
         auto box = std::make_unique<TAboutForm>(nullptr);
         box->SetDirectory(start_folder);
         return std::unique_ptr<QWidget>(std::move(box));
       }},
      {"splash", [] { return std::unique_ptr<QWidget>(std::make_unique<TSplashForm>()); }},
  };
  // Removed before any window is made, so the first show already fails.
  folder_.RemovePicture("zelvotitle2.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // A new recorder for each window: the counts below start at zero and the about box's errors
    // don't count for the splash.
    testing_support::TestInteraction ui;
    std::unique_ptr<QWidget> window = c.make();
    window->show();
    ASSERT_EQ(ui->CallsOf(Kind::Error).size(), 1u);
    EXPECT_TRUE(ui->CallsOf(Kind::Error)[0].text.contains(start_folder + "/pics/zelvotitle2.jpg"));
    // The error box closing activates the window again: nothing is read.
    for (int i = 0; i < 3; ++i) {
      // Activation is brought about in two ways, by an event sent directly and by a request to the
      // window system, which may not honour it in a test run.
      QEvent activate(QEvent::WindowActivate);
      QApplication::sendEvent(window.get(), &activate);
      window->activateWindow();
      QApplication::processEvents();
    }
    EXPECT_EQ(ui->CallsOf(Kind::Error).size(), 1u);
    EXPECT_TRUE(window->isVisible());  // it stays up without its picture
    // Hiding and showing is a new show, so the picture is tried again and the count goes from 1 to
    // 2.
    window->hide();
    window->show();
    EXPECT_EQ(ui->CallsOf(Kind::Error).size(), 2u);
  }
}

TEST_F(AboutAndSplashTest, SplashShowsTheTitlePictureAndOpeningDatabasesOnlyWhileLoading) {
  TSplashForm splash;
  // No waiting in the test; Pause still runs below.
  splash.SetPauseMilliseconds(0);
  splash.show();
  auto* loading = splash.findChild<QLabel*>("LoadingLabel");
  // Checked with the splash already on screen: a child of a hidden window would report invisible
  // anyway.
  EXPECT_FALSE(loading->isVisible());
  splash.ShowLoading();
  splash.Pause();
  EXPECT_TRUE(loading->isVisible());
  EXPECT_EQ(loading->text(), "Opening Databases");
  EXPECT_EQ(splash.size(), QSize(269, 308));
  EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(splash.findChild<PictureBox*>("PicImage")->Picture().size(),
            app_testing::kTitlePictureSize);
  EXPECT_TRUE(Errors().empty());
}
