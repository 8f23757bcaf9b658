// The page model: what a prepared report prints, page by page, as texts,
// pictures and lines at their places. Positions are design pixels (96 per
// inch) from the top-left corner of the page's printable area.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "ui/report/report_band.h"

// One line of text; its box is top-left at position, one line high and
// width wide: what passes the box is cut off. A width of 0 leaves the text
// unbounded (the layout's fixed texts).
struct PlacedText {
  QPointF position;
  qreal height = 0;  // the font's line height
  QString text;
  ReportFont font;
  qreal width = 0;
};

// A picture in its rectangle: the picture file's bytes (JPEG or bitmap),
// decoded only when the page is drawn, at the size it is drawn. Bytes that
// cannot be decoded leave the rectangle empty; a page laid out without its
// pictures holds none.
struct PlacedPicture {
  QRectF rect;
  QByteArray bytes;
  bool stretched = true;
};

struct PlacedLine {
  qreal x1 = 0;
  qreal x2 = 0;
  qreal y = 0;
};

// Items of a page, or of one band before it is placed (then relative to the
// band's top).
struct PageItems {
  std::vector<PlacedText> texts;
  std::vector<PlacedPicture> pictures;
  std::vector<PlacedLine> lines;

  bool Empty() const { return texts.empty() && pictures.empty() && lines.empty(); }
  // Appends every item of other, moved down by dy.
  void Append(const PageItems& other, qreal dy);
  // All texts of the page, one per line, top to bottom and left to right.
  QString AllText() const;
};

using ReportPage = PageItems;
