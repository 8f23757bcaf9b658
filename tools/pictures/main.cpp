// zelvo_pictures PICS_DIR GLYPHS_DIR: draws every picture of the journal
// into PICS_DIR and the speed-button glyphs into GLYPHS_DIR (both made when
// missing). Runs on Qt's offscreen platform; two runs write the same bytes.
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <exception>

#include "tools/pictures/picture_catalogue.h"

namespace {

bool WriteAll(const QString& folder, const std::vector<PictureFile>& files) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "zelvo_pictures: cannot make %s\n", qPrintable(folder));
    return false;
  }
  for (const PictureFile& file : files) {
    QSaveFile out(folder + "/" + file.name);
    const QByteArray bytes = EncodePictureFile(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
      std::fprintf(stderr, "zelvo_pictures: cannot write %s: %s\n", qPrintable(out.fileName()),
                   qPrintable(out.errorString()));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zelvo_pictures PICS_DIR GLYPHS_DIR\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    const bool ok = WriteAll(QString::fromLocal8Bit(argv[1]), PicsFolderFiles()) &&
                    WriteAll(QString::fromLocal8Bit(argv[2]), GlyphFiles());
    return ok ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zelvo_pictures: %s\n", error.what());
    return 1;
  }
}
