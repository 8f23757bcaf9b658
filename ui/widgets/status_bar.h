// The status bar of a window: an empty strip docked at its bottom.
#pragma once

#include <QString>

class QStatusBar;
class QWidget;

// Adds a status bar named name (19 pixels high, with a size grip) at the
// bottom of window. The bar is a child of window.
QStatusBar* AddStatusBar(QWidget* window, const QString& name);
