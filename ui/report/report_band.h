// The layout model of a banded report: bands and the elements they hold.
// Positions and sizes are design pixels (96 per inch), relative to the band's
// top-left corner inside the report's band area.
#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

// A font as the layout names it; the family is drawn with its metric twin
// (Times New Roman with Liberation Serif).
struct ReportFont {
  QString family = QStringLiteral("Times New Roman");
  int pixels = 13;
  bool bold = false;
};

// A fixed text.
struct ReportLabel {
  QString text;
  QPoint position;
  std::optional<ReportFont> font;  // the report's font when unset
};

// The text of a field of the current row. A growing text wraps at width and
// pushes its band (and what lies below it) down by the lines it adds; any
// other text prints on one line, cut off at width (0: not cut off).
struct ReportDataText {
  QString field;
  QPoint position;
  int width = 0;
  bool grows = false;
  std::optional<ReportFont> font;
};

// The picture (BMP or JPEG bytes) of a field of the current row; bytes that
// cannot be decoded leave the rectangle empty.
struct ReportDataPicture {
  QString field;
  QRect rect;
  bool stretched = true;
};

// A horizontal line from x1 to x2 at y.
struct ReportHorizontalLine {
  int x1 = 0;
  int x2 = 0;
  int y = 0;
};

enum class BandKind { Title, PageHeader, Detail, PageFooter };

struct ReportBand {
  BandKind kind = BandKind::Detail;
  int height = 0;
  std::vector<ReportLabel> labels;
  std::vector<ReportDataText> texts;
  std::vector<ReportDataPicture> pictures;
  std::vector<ReportHorizontalLine> lines;

  ReportBand& AddLabel(const QString& text, int x, int y,
                       std::optional<ReportFont> font = std::nullopt);
  ReportBand& AddDataText(const QString& field, int x, int y, int width, bool grows = false,
                          std::optional<ReportFont> font = std::nullopt);
  ReportBand& AddDataPicture(const QString& field, const QRect& rect, bool stretched = true);
  ReportBand& AddLine(int x1, int x2, int y);
};
