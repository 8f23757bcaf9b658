/*
 * Creates a status bar that its window owns as Qt parent, docked through the shared alignment.
 */
#include "ui/widgets/status_bar.h"

#include <QStatusBar>

#include "ui/widgets/align.h"

QStatusBar* AddStatusBar(QWidget* window, const QString& name) {
  auto* bar = new QStatusBar(window);
  bar->setObjectName(name);
  bar->setSizeGripEnabled(true);
  bar->resize(bar->width(), 19);
  SetAlign(bar, Align::Bottom);
  return bar;
}
