// Screenshots of windows. On Qt's offscreen platform the widget is shown (if
// it is not yet), laid out and painted into a PNG file. On an X display the
// window is shown and, once the window system has put it on the screen, the
// screen's pixels inside its frame (the window manager's decorations
// included) are saved: what the keeper sees.
#pragma once

#include <QString>

class QWidget;

// Saves a PNG of widget at path. Throws std::runtime_error when the file
// cannot be written.
void SaveScreenshot(QWidget& widget, const QString& path);
