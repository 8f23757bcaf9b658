// The main of the Qt test executables: Qt's offscreen platform (no window
// reaches a screen, nothing waits for a person) and one application object
// for every test. The tests of a real display (ZELVO_TESTS_ON_X) use the
// display they are started on instead.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef ZELVO_TESTS_ON_X
  qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
