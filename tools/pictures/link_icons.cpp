/*
 * Paints one icon picked by name: the table pairs each name with a painting function, and
 * PaintNamed makes the canvas and calls the matching one. Each function lays the tile over the
 * whole canvas first and then adds its object in fixed pixel coordinates, later steps covering
 * earlier ones. Pens and brushes carry over between the steps of a function, so a step that is
 * moved may inherit different ones.
 */
#include "tools/pictures/link_icons.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>

#include "tools/pictures/aquarium.h"
#include "tools/pictures/art_seed.h"
#include "tools/pictures/fish.h"
#include "tools/pictures/icon_parts.h"
#include "tools/pictures/named_paintings.h"
#include "tools/pictures/seeded_random.h"

namespace {

const QRectF kArea(0, 0, kLinkIconWidth, kLinkIconHeight);

void PaintSupport(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 100), 90);
  // Headband.
  QPainterPath band;
  // Both ends stop at y = 66, behind the ear cups painted later, which span y 52 to 84. The curve
  // does not touch its control points: its top is at y = 24, not 10.
  band.moveTo(28, 66);
  band.cubicTo(24, 10, 104, 10, 100, 66);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 44, 52), 9, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(band);
  // The same curve stroked again, 4 wide over 9, leaves 2.5 pixels of the dark colour on either
  // side as an outline.
  p.setPen(QPen(QColor(120, 128, 140), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(band);
  // A question in a blue ball between the ear cups.
  QRadialGradient ball(QPointF(58, 52), 26);
  ball.setColorAt(0, QColor(120, 190, 255));
  ball.setColorAt(1, QColor(20, 80, 180));
  p.setPen(QPen(QColor(10, 50, 120), 1.5));
  p.setBrush(ball);
  p.drawEllipse(QPointF(64, 60), 21, 21);
  QFont font(QStringLiteral("Liberation Sans"));
  // A size in pixels keeps the mark the same whatever the screen resolution; a point size would
  // depend on it.
  font.setPixelSize(32);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  // The rectangle is the ball's bounding square, 64 - 21 = 43 and 60 - 21 = 39 with sides of 42,
  // so centring the text in it centres it on the ball.
  p.drawText(QRectF(43, 39, 42, 42), Qt::AlignCenter, QStringLiteral("?"));
  // Ear cups.
  for (double x : {16.0, 96.0}) {
    // Gradients are placed in picture coordinates, not relative to the shape, so each cup needs
    // its own, starting at its x. The cups lie symmetrically about x = 64, from 16 to 32 and from
    // 96 to 112.
    QLinearGradient cup(QPointF(x, 0), QPointF(x + 16, 0));
    cup.setColorAt(0, QColor(70, 74, 84));
    cup.setColorAt(0.5, QColor(30, 32, 38));
    cup.setColorAt(1, QColor(70, 74, 84));
    p.setPen(QPen(QColor(15, 15, 20), 1.2));
    p.setBrush(cup);
    p.drawRoundedRect(QRectF(x, 52, 16, 32), 7, 7);
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(x + 5, 58, 6, 20), 3, 3);
  }
  // Microphone on its boom.
  QPainterPath boom;
  // Starts at the middle of the left cup's bottom edge, 16 + 8 = 24 and 52 + 32 = 84. The
  // microphone, drawn last, covers the other end at (52, 96).
  boom.moveTo(24, 84);
  boom.cubicTo(26, 98, 40, 100, 52, 96);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(40, 44, 52), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(boom);
  p.setPen(QPen(QColor(15, 15, 20), 1));
  p.setBrush(QColor(60, 64, 72));
  p.drawEllipse(QPointF(56, 95), 6, 4.5);
}

void PaintUserGuide(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 98), 110);
  // Cover under the pages.
  p.setPen(QPen(QColor(20, 40, 90), 1.2));
  p.setBrush(QColor(40, 80, 160));
  QPainterPath cover;
  cover.moveTo(8, 34);
  cover.lineTo(64, 42);
  cover.lineTo(120, 34);
  cover.lineTo(120, 94);
  cover.lineTo(64, 102);
  cover.lineTo(8, 94);
  cover.closeSubpath();
  p.drawPath(cover);
  // Two pages, curved at the spine.
  for (int side : {-1, 1}) {
    QPainterPath page;
    page.moveTo(64, 38);
    page.cubicTo(64 + side * 20, 24, 64 + side * 40, 26, 64 + side * 52, 28);
    page.lineTo(64 + side * 52, 88);
    page.cubicTo(64 + side * 40, 86, 64 + side * 20, 84, 64, 96);
    page.closeSubpath();
    QLinearGradient paper(QPointF(64, 0), QPointF(64 + side * 52, 0));
    // The darker tone at the spine fades out within 15% of the page, about 8 pixels, and gives the
    // fold its depth.
    paper.setColorAt(0, QColor(210, 205, 190));
    paper.setColorAt(0.15, QColor(252, 250, 242));
    paper.setColorAt(1, QColor(240, 236, 222));
    p.setPen(QPen(QColor(150, 140, 120), 1));
    p.setBrush(paper);
    p.drawPath(page);
    // Lines of text, a heading first.
    for (int line = 0; line < 8; ++line) {
      const double y = 38 + line * 6.5;
      const double from = 64 + side * 8;
      const double to = 64 + side * (line == 0 ? 30 : (line % 3 == 2 ? 38 : 46));
      p.setPen(QPen(line == 0 ? QColor(40, 80, 160) : QColor(120, 120, 130),
                    line == 0 ? 2.4 : 1.4));
      p.drawLine(QPointF(from, y - 4), QPointF(to, y - 4));
    }
  }
}

// A speech bubble: a rounded body with a tail, filled top to bottom.
void PaintBubble(QPainter& p, const QRectF& body, double radius, const QPolygonF& tail,
                 const QColor& top, const QColor& bottom, const QColor& edge) {
  QPainterPath bubble;
  bubble.addRoundedRect(body, radius, radius);
  QPainterPath pointer;
  pointer.addPolygon(tail);
  pointer.closeSubpath();
  // Merging body and tail into one path gives a single outline. Drawn separately, the edge would
  // also run across the place where they join.
  bubble = bubble.united(pointer);
  // Measured after the merge, so the gradient runs on into the tail instead of ending at the body.
  const QRectF all = bubble.boundingRect();
  p.setPen(QPen(edge, 1.5));
  p.setBrush(TwoTone(all.topLeft(), all.bottomLeft(), top, bottom));
  p.drawPath(bubble);
}

void PaintFeedback(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 102), 100);
  // The answer behind, its tail to the right; the remark in front, to the left.
  PaintBubble(p, QRectF(50, 44, 66, 42), 16, QPolygonF({{96, 80}, {112, 98}, {84, 84}}),
              QColor(110, 180, 250), QColor(30, 100, 200), QColor(20, 60, 140));
  PaintBubble(p, QRectF(10, 14, 76, 48), 18, QPolygonF({{26, 56}, {14, 78}, {42, 60}}),
              QColor(255, 255, 255), QColor(225, 232, 240), QColor(90, 100, 120));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 70, 90));
  // The dots stand at x = 32, 48 and 64, centred on the front bubble, whose middle is (48, 38).
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(32 + i * 16, 38), 4.5, 4.5);
}

void PaintProducts(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(62, 100), 110);
  // The order gives the depth: the right box covers the side of the left one, which reaches 56 +
  // 12.8 = 68.8, past the right box's start at 58. The top box stands at y = 98 - 34 = 64, the
  // upper edge of both front faces, and covers part of their lids.
  PaintBox(p, QPointF(12, 98), 44, 34, 16, QColor(200, 50, 50));
  PaintBox(p, QPointF(58, 98), 44, 34, 16, QColor(40, 110, 200));
  PaintBox(p, QPointF(34, 64), 46, 34, 16, QColor(60, 160, 80));
}

void PaintZelvoBooks(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(62, 102), 90);
  const QRectF cover(26, 8, 70, 90);
  PaintClosedBook(p, cover, QColor(20, 110, 110));
  // Gold title lines and a fish on the cover.
  p.setPen(QPen(QColor(240, 200, 90), 2.2));
  p.drawLine(QPointF(42, 20), QPointF(88, 20));
  p.drawLine(QPointF(48, 26), QPointF(82, 26));
  p.setPen(Qt::NoPen);
  // Mostly transparent, so the cover's colour shows through as a paler oval; it has to be laid
  // before the fish it sets off.
  p.setBrush(QColor(255, 255, 255, 60));
  p.drawEllipse(QPointF(64, 62), 26, 22);
  FishPose pose;
  pose.centre = QPointF(68, 60);
  pose.scale = 0.36;
  pose.angle = -8;
  pose.tail_length = 46;
  pose.tail_spread = 42;
  PaintFish(p, pose, ColoursNamed(QStringLiteral("red")));
  p.setPen(QPen(QColor(240, 200, 90), 1.6));
  p.drawLine(QPointF(44, 88), QPointF(86, 88));
}

void PaintZelvoLinks(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 104), 90);
  PaintGlobe(p, QPointF(64, 56), 42);
  // The centres advance by (28, -16), a slope of about 30 degrees, so the outer links lie nearly
  // along the chain. The middle one is turned 80 degrees from them to look interlocked.
  PaintChainLink(p, QPointF(36, 76), 38, 18, -28);
  PaintChainLink(p, QPointF(64, 60), 38, 18, 52);
  PaintChainLink(p, QPointF(92, 44), 38, 18, -28);
}

void PaintWebBusiness(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 104), 90);
  PaintGlobe(p, QPointF(64, 68), 34);
  // Posts and the awning above the globe.
  p.setPen(QPen(QColor(90, 60, 30), 1));
  p.setBrush(QColor(150, 100, 50));
  p.drawRect(QRectF(14, 30, 5, 72));
  p.drawRect(QRectF(109, 30, 5, 72));
  const double left = 8;
  const double stripe = 14;
  // Eight strips of 14 pixels run from 8 to 120 along the bottom. Their tops are moved 4 to the
  // right, which slants them, and neighbours share an edge, leaving no gap.
  for (int i = 0; i < 8; ++i) {
    const double x = left + i * stripe;
    QPainterPath piece;
    piece.moveTo(x + 4, 10);
    piece.lineTo(x + stripe + 4, 10);
    piece.lineTo(x + stripe, 34);
    // The arc starts at (x + 14, 34), exactly where the line before it ended. The negative sweep
    // runs clockwise through the lowest point, y = 41, to (x, 34), so the scallop hangs down.
    piece.arcTo(QRectF(x, 27, stripe, 14), 0, -180);
    piece.closeSubpath();
    QLinearGradient fill(QPointF(0, 10), QPointF(0, 40));
    const QColor base = i % 2 == 0 ? QColor(210, 40, 40) : QColor(250, 250, 245);
    fill.setColorAt(0, base.lighter(110));
    fill.setColorAt(1, base.darker(115));
    p.setPen(QPen(QColor(120, 20, 20), 0.8));
    p.setBrush(fill);
    p.drawPath(piece);
  }
  p.setPen(QPen(QColor(120, 20, 20), 1.2));
  p.setBrush(QColor(170, 30, 30));
  p.drawRect(QRectF(10, 6, 110, 5));
}

void PaintAquariumIcon(QPainter& p) {
  PaintIconTile(p, kArea, QPointF(64, 106), 120);
  const QRectF tank(14, 18, 100, 66);
  // Local to this call, so pictures drawn earlier have no influence on this one.
  SeededRandom random(ArtSeed(QStringLiteral("fenaqu")));
  PaintAquariumBack(p, tank, random);
  FishPose pose;
  pose.scale = 0.3;
  pose.centre = QPointF(74, 44);
  pose.tail_length = 44;
  PaintFish(p, pose, ColoursNamed(QStringLiteral("royal")));
  // The same pose is reused: tail_length stays 44, while centre, direction and scale are replaced.
  // Anything set for the first fish carries over unless it is set again.
  pose.centre = QPointF(44, 60);
  pose.facing_left = true;
  pose.scale = 0.24;
  PaintFish(p, pose, ColoursNamed(QStringLiteral("red")));
  PaintBubbleColumn(p, QPointF(104, 80), 24, random);
  // Glass, rim and stand.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(255, 255, 255, 120), 2));
  p.drawLine(QPointF(18, 24), QPointF(18, 78));
  p.setPen(QPen(QColor(30, 40, 50), 2));
  p.drawRect(tank);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 34, 40));
  p.drawRoundedRect(QRectF(10, 12, 108, 8), 2, 2);
  QLinearGradient wood(QPointF(0, 84), QPointF(0, 104));
  wood.setColorAt(0, QColor(150, 100, 60));
  wood.setColorAt(1, QColor(100, 62, 34));
  p.setPen(QPen(QColor(70, 40, 20), 1));
  p.setBrush(wood);
  // The stand begins where the tank ends, 18 + 66 = 84. It is wider than the tank by 6 pixels on
  // each side.
  p.drawRect(QRectF(8, 84, 112, 18));
  p.drawLine(QPointF(64, 86), QPointF(64, 100));
  p.setBrush(QColor(220, 190, 120));
  p.drawEllipse(QPointF(58, 93), 1.6, 1.6);
  p.drawEllipse(QPointF(70, 93), 1.6, 1.6);
}

// PicsFolderFiles repeats these names as its list of files, so a change has to be made in both
// places. The size is fixed: a ninth entry does not compile until 8 is raised, and a size too
// large leaves entries with null pointers.
constexpr std::array<NamedPainting, 8> kIcons = {{
    {"support", PaintSupport},
    {"userguid", PaintUserGuide},
    {"feedback", PaintFeedback},
    {"products", PaintProducts},
    {"zelvobks", PaintZelvoBooks},
    {"zelvolnk", PaintZelvoLinks},
    {"webcom", PaintWebBusiness},
    {"fenaqu", PaintAquariumIcon},
}};

}  // namespace

QImage DrawLinkIcon(const QString& name) {
  return PaintNamed(kIcons, name, QSize(kLinkIconWidth, kLinkIconHeight), QImage::Format_RGB32);
}
