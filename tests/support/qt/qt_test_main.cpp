// The main of the Qt test executables: Qt's offscreen platform (no window
// reaches a screen, nothing waits for a person) and one application object
// for every test.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
