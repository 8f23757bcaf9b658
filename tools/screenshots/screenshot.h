// Screenshots of windows on Qt's offscreen platform: the widget is shown (if
// it is not yet), laid out and painted into a PNG file.
#pragma once

#include <QString>

class QWidget;

// Saves a PNG of widget at path. Throws std::runtime_error when the file
// cannot be written.
void SaveScreenshot(QWidget& widget, const QString& path);
