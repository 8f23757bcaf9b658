/*
 * Passes each event through GuardedDelivery, which answers false after an exception.
 */
#include "ui/guard/guarded_application.h"

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  return GuardedDelivery([&] { return QApplication::notify(receiver, event); });
}
