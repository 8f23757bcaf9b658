#include "tools/screenshots/journal_windows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

#include "app/forms/about_form.h"
#include "app/forms/main_form.h"
#include "app/forms/splash_form.h"
#include "ui/guard/message_guard.h"
#include "app/titles.h"
#include "classlib/application.h"
#include "tools/screenshots/journal_views.h"
#include "tools/screenshots/screenshot.h"
#include "ui/interaction/scripted_interaction.h"

namespace {

// Makes a fresh folder the current directory, with a copy of the pictures,
// and puts the directory before back at the end.
class FreshJournalFolder {
 public:
  explicit FreshJournalFolder(const QString& pics) : previous_(QDir::currentPath()) {
    if (!folder_.isValid() || !QDir(folder_.path()).mkdir(QStringLiteral("pics"))) {
      throw std::runtime_error("cannot make a temporary folder");
    }
    for (const QString& name : QDir(pics).entryList(QDir::Files)) {
      if (!QFile::copy(pics + "/" + name, folder_.path() + "/pics/" + name)) {
        throw std::runtime_error("cannot copy the picture " + name.toStdString());
      }
    }
    QDir::setCurrent(folder_.path());
  }
  ~FreshJournalFolder() { QDir::setCurrent(previous_); }
  FreshJournalFolder(const FreshJournalFolder&) = delete;
  FreshJournalFolder& operator=(const FreshJournalFolder&) = delete;

 private:
  QString previous_;
  QTemporaryDir folder_;
};

// An error box means a window was drawn without what it shows.
void ExpectNoErrors(const ScriptedInteraction& interaction, const char* window) {
  const auto errors = interaction.CallsOf(ScriptedInteraction::CallKind::Error);
  if (!errors.empty()) {
    throw std::runtime_error(std::string(window) + ": " + errors.front().text.toStdString());
  }
}

}  // namespace

void SaveJournalWindows(const QString& out, const QString& pics,
                        const ScriptedInteraction& interaction) {
  FreshJournalFolder folder(pics);
  Application().Title = kApplicationTitle;
  ScopedMessageGuard guard;

  TSplashForm splash;
  splash.SetPauseMilliseconds(0);
  splash.show();
  splash.ShowLoading();
  ExpectNoErrors(interaction, "TSplashForm");
  SaveScreenshot(splash, out + "/TSplashForm.png");
  splash.hide();

  TMainForm main_form;
  main_form.show();
  ExpectNoErrors(interaction, "TMainForm");
  SaveScreenshot(main_form, out + "/TMainForm-welcome.png");

  TAboutForm about(&main_form);
  about.SetDirectory(main_form.Directory());
  about.show();
  ExpectNoErrors(interaction, "TAboutForm");
  SaveScreenshot(about, out + "/TAboutForm.png");
  about.hide();

  SaveJournalViews(main_form, out);
  ExpectNoErrors(interaction, "TMainForm views");
}
