// GuardedApplication: the program's Qt application object. Every event Qt
// delivers runs inside the message guard, so an exception of any handler is
// shown in the error box and never crosses Qt's event loop.
#pragma once

#include <QApplication>

#include "classlib/application.h"

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override;
};

// The guarded delivery: deliver() inside the guard; false when it raised.
template <class Deliver>
bool GuardedDelivery(Deliver&& deliver) noexcept {
  try {
    return deliver();
  } catch (...) {
    Application().HandleException(nullptr);
    return false;
  }
}
