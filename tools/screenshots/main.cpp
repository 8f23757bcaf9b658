// zelvo_screenshots OUT_DIR PICS_DIR: saves PNGs of the program's windows into
// OUT_DIR, on Qt's offscreen platform unless QT_QPA_PLATFORM names another
// (an X display: the windows as the screen shows them). Every blocking call
// goes to a scripted interaction object; one that finds no answer ends the
// program with code 1.
#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/interaction/scripted_interaction.h"
#include "tools/pictures/picture_catalogue.h"
#include "tools/screenshots/journal_windows.h"
#include "tools/screenshots/listing_windows.h"
#include "tools/screenshots/picture_sheet.h"
#include "tools/screenshots/screenshot.h"
#include "tools/screenshots/widget_demo.h"
#include "ui/interaction/message_box.h"
#include "ui/widgets/form_font.h"

namespace {

QStringList NamesOf(const std::vector<PictureFile>& files) {
  QStringList names;
  for (const PictureFile& file : files) names << file.name;
  return names;
}

void SaveAll(const QString& out, const QString& pics, ScriptedInteraction& interaction) {
  PictureSheet sheet(pics, NamesOf(PicsFolderFiles()), 4);
  SaveScreenshot(sheet, out + "/pictures.png");
  sheet.hide();

  auto box = MakeMessageBox(
      MessageKind::Error, QStringLiteral("Zelvo Maintenance Software"),
      QStringLiteral("Cannot read the picture \"%1/zelvopic1.jpg\": Premature end of JPEG file")
          .arg(pics),
      nullptr);
  SaveScreenshot(*box, out + "/error-box.png");
  box->hide();  // on a display it would cover the windows after it

  WidgetDemo demo(pics);
  SaveScreenshot(demo, out + "/widgets.png");
  demo.hide();

  SaveJournalWindows(out, pics, interaction);
  SaveListingWindows(out, pics, interaction);
  SaveFullListings(out, pics, interaction);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zelvo_screenshots OUT_DIR PICS_DIR\n", stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(DefaultFormFont());
  const QString out = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "zelvo_screenshots: cannot make %s\n", argv[1]);
    return 1;
  }
  ScriptedInteraction interaction(out, [](const QString& message) {
    std::fprintf(stderr, "zelvo_screenshots: %s\n", qPrintable(message));
    std::exit(1);
  });
  ScopedInteraction installed(interaction);
  try {
    SaveAll(out, QDir(QString::fromLocal8Bit(argv[2])).absolutePath(), interaction);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelvo_screenshots: %s\n", error.what());
    return 1;
  }
  return 0;
}
