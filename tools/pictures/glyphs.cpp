/*
 * Paints small icons in coordinates from 0 to 24 and finds them by name. Each icon has one
 * function that builds it from back to front out of simple shapes. The table kGlyphs ties names to
 * functions, and both public functions read it, so the names listed are the ones that can be
 * drawn. PaintNamed gets the table, the size and the image format and produces the image.
 */
#include "tools/pictures/glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

#include "tools/pictures/icon_parts.h"
#include "tools/pictures/named_paintings.h"

namespace {

// The shapes' edges mostly lie on halves because this pen is 1 wide: a line at 5.5 covers exactly
// 5 to 6 and stays sharp.
const QPen kOutline(QColor(40, 40, 48), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

QPainterPath Triangle(QPointF a, QPointF b, QPointF c) {
  QPainterPath path;
  path.addPolygon(QPolygonF({a, b, c}));
  // The polygon alone is open; closing it gives the outline its third side.
  path.closeSubpath();
  return path;
}

void PaintNotebook(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(QColor(255, 252, 226));
  p.drawRect(QRectF(5.5, 2.5, 15, 19));
  p.setPen(QPen(QColor(120, 160, 210), 1));
  // Five ruled lines, from y 7.5 to 19.5.
  for (double y = 7.5; y < 20; y += 3) p.drawLine(QPointF(9, y), QPointF(18.5, y));
  p.setPen(QPen(QColor(220, 80, 80), 1));
  p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
  for (double y = 4.5; y < 21; y += 3.5) {  // the spiral
    p.setPen(QPen(QColor(90, 90, 100), 1.2));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 30 to 330 degrees, so each ring is open on the right, where it enters the
    // page.
    p.drawArc(QRectF(3, y - 1, 4, 3), 30 * 16, 300 * 16);
  }
}

void PaintCalendar(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(2.5, 4.5, 19, 17), 1.5, 1.5);
  p.setBrush(QColor(210, 40, 40));
  // Same corner, width and radii as the sheet, so the red band fits its rounded top.
  p.drawRoundedRect(QRectF(2.5, 4.5, 19, 5), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(80, 80, 90));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) p.drawRect(QRectF(5 + col * 4, 11.5 + row * 3.3, 2.2, 2));
  }
  p.setBrush(QColor(210, 40, 40));
  // Marks one day by painting over the third column of the second row: x is 5 + 2 * 4 and y is
  // 11.5 + 3.3. It must move with the grid above.
  p.drawRect(QRectF(13, 14.8, 2.2, 2));
  p.setPen(QPen(QColor(60, 60, 70), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(7, 2.5), QPointF(7, 6.5));
  p.drawLine(QPointF(17, 2.5), QPointF(17, 6.5));
}

void PaintCamera(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(QColor(70, 74, 84));
  p.drawRoundedRect(QRectF(8, 4.5, 8, 4), 1, 1);
  p.setBrush(TwoTone(QPointF(0, 7), QPointF(0, 20), QColor(110, 114, 124), QColor(50, 52, 60)));
  // Overlaps the lower part of the hump drawn before, so the two read as one case.
  p.drawRoundedRect(QRectF(2.5, 7.5, 19, 13), 2, 2);
  // Centred up and to the left of the glass at (12, 14), which puts the bright spot off centre
  // like a reflection.
  QRadialGradient lens(QPointF(11, 12.5), 5);
  lens.setColorAt(0, QColor(150, 200, 255));
  lens.setColorAt(0.6, QColor(30, 60, 120));
  lens.setColorAt(1, QColor(10, 10, 20));
  p.setBrush(QColor(200, 200, 205));
  p.drawEllipse(QPointF(12, 14), 5, 5);
  p.setBrush(lens);
  p.drawEllipse(QPointF(12, 14), 3.4, 3.4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 230, 120));
  p.drawRect(QRectF(17, 9.5, 2.5, 1.6));
}

// Fits PaintGlobe, which also takes a centre and a radius, to the one-argument form the table
// needs.
void PaintGlobeGlyph(QPainter& p) { PaintGlobe(p, QPointF(12, 12), 10); }

void PaintPalette(QPainter& p) {
  QPainterPath board;
  board.moveTo(12, 2.5);
  board.cubicTo(19, 2.5, 22, 7, 21.5, 12);
  board.cubicTo(21, 16, 17, 15, 16, 17);
  board.cubicTo(15, 20, 17, 21.5, 12, 21.5);
  board.cubicTo(6, 21.5, 2.5, 17, 2.5, 12);
  board.cubicTo(2.5, 6.5, 6.5, 2.5, 12, 2.5);
  board.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(QPointF(15.5, 12.5), 1.8, 1.8);
  p.setPen(kOutline);
  p.setBrush(QColor(222, 184, 130));
  // The hole is cut out of the shape, not painted on, so the transparent ground shows through it.
  p.drawPath(board.subtracted(hole));
  const std::array<QColor, 5> paints = {QColor(220, 40, 40), QColor(250, 200, 40),
                                        QColor(50, 170, 70), QColor(40, 100, 220),
                                        QColor(150, 60, 190)};
  // Paired with paints by index; the two arrays must keep the same length.
  const std::array<QPointF, 5> at = {QPointF(7, 8), QPointF(11.5, 6), QPointF(16.5, 7.5),
                                     QPointF(6, 13), QPointF(8.5, 17.5)};
  p.setPen(QPen(QColor(60, 50, 40), 0.6));
  for (size_t i = 0; i < paints.size(); ++i) {
    p.setBrush(paints[i]);
    p.drawEllipse(at[i], 2, 2);
  }
}

void PaintFoodTin(QPainter& p) {
  QLinearGradient metal(QPointF(4, 0), QPointF(20, 0));
  metal.setColorAt(0, QColor(150, 154, 162));
  metal.setColorAt(0.4, QColor(240, 242, 246));
  metal.setColorAt(1, QColor(120, 124, 132));
  p.setPen(kOutline);
  p.setBrush(metal);
  QPainterPath can;
  can.moveTo(4.5, 6);
  can.lineTo(4.5, 19);
  // Starts at the left end of the ellipse, which is (4.5, 19), the current point, and sweeps
  // counterclockwise through the bottom to (19.5, 19). Changing the rectangle alone would add a
  // stray line.
  can.arcTo(QRectF(4.5, 16.5, 15, 5), 180, 180);
  can.lineTo(19.5, 6);
  can.closeSubpath();
  p.drawPath(can);
  // The label, with a little fish on it.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 120, 30));
  p.drawRect(QRectF(5, 9, 14, 8));
  p.setBrush(QColor(255, 240, 200));
  p.drawEllipse(QPointF(11.5, 13), 3.2, 1.8);
  p.drawPath(Triangle({14.5, 13}, {17, 11.2}, {17, 14.8}));
  // The lid.
  p.setPen(kOutline);
  p.setBrush(QColor(200, 40, 40));
  // Centred on y 6, the can's straight top edge, which it hides; hence it comes after the can.
  p.drawEllipse(QRectF(4.5, 3.5, 15, 5));
}

void PaintFishFace(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(QColor(240, 120, 40));
  // The tail's tip reaches x 6 while the body starts at 4.5, so the body painted next covers the
  // joint.
  p.drawPath(Triangle({6, 12}, {1.5, 6.5}, {1.5, 17.5}));
  QRadialGradient body(QPointF(13, 9), 11);
  body.setColorAt(0, QColor(255, 200, 90));
  body.setColorAt(1, QColor(230, 100, 30));
  p.setBrush(body);
  p.drawEllipse(QRectF(4.5, 4.5, 18, 15));
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(16.5, 10), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(QPointF(17.2, 10.2), 1.6, 1.6);
  p.setPen(QPen(QColor(120, 40, 10), 1, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // From 200 to 340 degrees, the lower part of the ellipse, which makes a smile.
  p.drawArc(QRectF(16, 13, 5, 3), 200 * 16, 140 * 16);
  p.drawArc(QRectF(9, 6.5, 5, 11), 100 * 16, 160 * 16);  // gill
}

void PaintCross(QPainter& p) {
  QPainterPath cross;
  cross.addRoundedRect(QRectF(8.5, 2.5, 7, 19), 1.2, 1.2);
  QPainterPath bar;
  bar.addRoundedRect(QRectF(2.5, 8.5, 19, 7), 1.2, 1.2);
  // Uniting the bars gives one outline; drawn separately, their edges would show as lines across
  // the middle.
  cross = cross.united(bar);
  p.setPen(QPen(QColor(110, 10, 10), 1));
  p.setBrush(TwoTone(QPointF(0, 2), QPointF(0, 22), QColor(250, 80, 80), QColor(190, 20, 20)));
  p.drawPath(cross);
}

void PaintBook(QPainter& p) {
  // The pages' edge below and right of the cover.
  p.setPen(kOutline);
  p.setBrush(QColor(250, 246, 230));
  p.drawRoundedRect(QRectF(5.5, 3.5, 15, 18), 1, 1);
  QLinearGradient cover(QPointF(4, 0), QPointF(19, 0));
  cover.setColorAt(0, QColor(20, 50, 120));
  cover.setColorAt(0.2, QColor(60, 110, 200));
  cover.setColorAt(1, QColor(40, 90, 180));
  p.setBrush(cover);
  // Set 2 left of the page block and ending 2 above its bottom, so the pages show on the right and
  // below.
  p.drawRoundedRect(QRectF(3.5, 2.5, 15, 17), 1, 1);
  p.setPen(QPen(QColor(240, 200, 80), 1.4));
  p.drawLine(QPointF(8, 7), QPointF(16, 7));
  p.drawLine(QPointF(9, 10), QPointF(15, 10));
}

// A new glyph needs its entry here and a larger count in the type; more entries than the count do
// not compile.
constexpr std::array<NamedPainting, 9> kGlyphs = {{
    {"notebook", PaintNotebook},
    {"calendar", PaintCalendar},
    {"camera", PaintCamera},
    {"globe", PaintGlobeGlyph},
    {"palette", PaintPalette},
    {"food_tin", PaintFoodTin},
    {"fish_face", PaintFishFace},
    {"cross", PaintCross},
    {"book", PaintBook},
}};

}  // namespace

// Returns the names in the table's order.
QStringList GlyphNames() {
  QStringList names;
  for (const NamedPainting& glyph : kGlyphs) names << QString::fromLatin1(glyph.name);
  return names;
}

QImage DrawGlyph(const QString& name) {
  // The format has an alpha channel, which the transparent ground needs.
  return PaintNamed(kGlyphs, name, QSize(kGlyphSize, kGlyphSize),
                    QImage::Format_ARGB32_Premultiplied);
}
