// A window that shows the form-building helpers together: header strip,
// speed buttons with their glyphs, bevel, picture box, splitter, scroll box
// and status bar.
#pragma once

#include <QDialog>
#include <QString>

class WidgetDemo : public QDialog {
 public:
  // pics_folder holds the pictures shown in the demo's picture boxes.
  explicit WidgetDemo(const QString& pics_folder);
};
