// The splash window as an X server shows it while the journal starts, with
// a window manager and without one: at every pause of the start-up, when
// the program handles no event, the screen shows its picture and "Opening
// Databases".
#include "app/journal_start_fixture.h"  // first: the engine before Qt

#include <gtest/gtest.h>

#include <QLabel>

#include <vector>

#include "support/qt/on_screen.h"

namespace app_testing {
namespace {

using testing_support::DifferingPixels;
using testing_support::FreshPixels;
using testing_support::ScreenPixelsWhileBusy;

using SplashOnScreen = JournalStartTest;

// Fault: under a window manager the splash was mapped but never drawn, and
// without one "Opening Databases" never reached the screen.
TEST_F(SplashOnScreen, ShowsItsPictureAndOpeningDatabasesAtEveryPause) {
  struct Pause {
    int differing;        // pixels of the splash the screen does not show
    int label_differing;  // of them, inside "Opening Databases"
  };
  std::vector<Pause> pauses;
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  options.AtPause = [&](QWidget& splash) {
    const QImage screen = ScreenPixelsWhileBusy(splash);
    const QImage drawn = FreshPixels(splash);
    auto* loading = splash.findChild<QLabel*>("LoadingLabel");
    const QRect label(loading->mapTo(&splash, QPoint(0, 0)), loading->size());
    pauses.push_back({DifferingPixels(screen, drawn), DifferingPixels(screen.copy(label), drawn.copy(label))});
  };
  options.RunLoop = [](TMainForm& form) {
    form.close();
    return 0;
  };
  ASSERT_EQ(RunJournal(options), 0);
  ASSERT_EQ(pauses.size(), 6u);
  for (size_t i = 0; i < pauses.size(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_LE(pauses[i].differing, 16);
    EXPECT_EQ(pauses[i].label_differing, 0);
  }
  EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace app_testing
