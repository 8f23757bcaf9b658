// zelvo_screen_grab FILE.png: saves the whole screen of the display Qt
// connects to as a PNG. Exit code 0 when written, 1 otherwise.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelvo_screen_grab FILE.png\n");
    return 1;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    std::fprintf(stderr, "zelvo_screen_grab: no screen\n");
    return 1;
  }
  const QPixmap shot = screen->grabWindow(0);
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "zelvo_screen_grab: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
