/*
 * Places framed picture boxes in a grid from left to right, a caption under each, and sizes the
 * window around them.
 */
#include "tools/screenshots/picture_sheet.h"

#include <QLabel>

#include <algorithm>

#include "ui/picture/picture_box.h"
#include "ui/picture/picture_file.h"
#include "ui/widgets/named.h"

namespace {

constexpr int kCell = 270;      // width of a column
constexpr int kGap = 8;
constexpr int kCaption = 18;

}  // namespace

// columns must not be zero, since the loop takes a remainder by it.
PictureSheet::PictureSheet(const QString& folder, const QStringList& names, int columns) {
  setObjectName(QStringLiteral("PictureSheet"));
  setWindowTitle(QStringLiteral("Pictures"));
  int x = kGap;
  int y = kGap;
  int row_height = 0;
  int width = 0;
  for (int i = 0; i < names.size(); ++i) {
    auto* box = Named(new PictureBox(this), names[i]);
    box->SetFramed(true);
    box->SetAutoSize(true);
    try {
      box->SetPictureBytes(ReadPictureFile(folder + "/" + names[i]));
    } catch (const std::exception&) {
      box->resize(64, 64);  // a missing file: an empty frame
    }
    box->move(x, y);
    auto* caption = new QLabel(names[i], this);
    caption->setGeometry(x, y + box->height() + 2, kCell - kGap, kCaption);
    // The tallest box sets the row's height: a box 100 high has its caption from 102 to 120, and
    // the next row starts 126 below this one.
    row_height = std::max(row_height, box->height() + kCaption + kGap);
    width = std::max(width, x + kCell);
    if ((i + 1) % columns == 0) {
      x = kGap;
      y += row_height;
      row_height = 0;
    } else {
      x += kCell;
    }
  }
  // After a full last row row_height is 0, because y has moved on already.
  resize(width, y + row_height + kGap);
}
