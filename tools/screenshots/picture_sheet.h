// A window that shows pictures side by side, each in a framed picture box
// with its file name below: a contact sheet of the generated pictures.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class PictureSheet : public QWidget {
 public:
  // The files names of folder, columns per row. A file that cannot be read
  // shows an empty frame.
  PictureSheet(const QString& folder, const QStringList& names, int columns);
};
