/*
 * Composes the title art on one canvas from back to front: water with plants, three lines of
 * lettering, a fish with bubbles and a flat strip at the bottom. The water, the rule and the strip
 * together cover the whole canvas, so it needs no clearing first. One generator serves the plants
 * and then the bubbles, so a change in how many numbers the plants draw alters the bubbles too.
 */
#include "tools/pictures/title_picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "tools/pictures/aquarium.h"
#include "tools/pictures/art_seed.h"
#include "tools/pictures/fish.h"
#include "tools/pictures/lettering.h"
#include "tools/pictures/seeded_random.h"

namespace {

QFont SerifFont(int pixels, bool bold, bool italic) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void PaintDeepWater(QPainter& painter, const QRectF& area, SeededRandom& random) {
  QLinearGradient water(area.topLeft(), area.bottomLeft());
  water.setColorAt(0.0, QColor(8, 40, 86));
  water.setColorAt(0.45, QColor(22, 96, 150));
  water.setColorAt(1.0, QColor(70, 160, 190));
  painter.fillRect(area, water);
  // A glow behind the fish.
  QRadialGradient glow(QPointF(area.center().x(), area.bottom() - 70), 120);
  // Both stops share one colour and differ in alpha alone, so the glow fades into the water
  // without a visible rim.
  glow.setColorAt(0, QColor(180, 235, 255, 110));
  glow.setColorAt(1, QColor(180, 235, 255, 0));
  painter.fillRect(area, glow);
  // Plants along the bottom, in silhouette.
  for (int i = 0; i < 7; ++i) {
    // Plants stand 38 pixels apart, each moved by up to 6, so neighbours keep at least 26 between
    // them. They are rooted 4 pixels below the water, where the rule and strip painted later hide
    // their feet.
    PaintGrassPlant(painter, QPointF(area.left() + 10 + i * 38 + random.Uniform(-6, 6), area.bottom() + 4),
                    random.Uniform(30, 60), random.Uniform(-0.3, 0.3), 4, random);
  }
}

}  // namespace

QImage DrawTitlePicture() {
  QImage image(kTitlePictureWidth, kTitlePictureHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  SeededRandom random(ArtSeed(QStringLiteral("zelvotitle2")));
  // Ends 2 pixels above the strip; the rule fills exactly that gap.
  const QRectF water(0, 0, kTitlePictureWidth, kTitleStripTop - 2);
  PaintDeepWater(painter, water, random);

  // The values follow the field order of LetteringStyle: font, top, bottom, edge, edge width,
  // shadow.
  LetteringStyle name{SerifFont(64, true, true), QColor(255, 226, 120), QColor(214, 140, 30),
                      QColor(90, 50, 10), 1.4, QColor(0, 0, 0, 120)};
  PaintLettering(painter, QStringLiteral("Zelvo"), kTitlePictureWidth / 2.0, 64, name);
  LetteringStyle care{SerifFont(21, true, false), QColor(255, 255, 255), QColor(200, 228, 245),
                      QColor(10, 40, 80), 0.6, QColor(0, 0, 0, 110)};
  PaintLettering(painter, QStringLiteral("Care & Maintenance"), kTitlePictureWidth / 2.0, 92, care);
  LetteringStyle software{SerifFont(17, false, true), QColor(230, 245, 255), QColor(190, 220, 240),
                          QColor(10, 40, 80), 0.4, QColor(0, 0, 0, 100)};
  PaintLettering(painter, QStringLiteral("Software"), kTitlePictureWidth / 2.0, 112, software);

  FishPose pose;
  pose.centre = QPointF(150, 178);
  pose.scale = 1.02;
  pose.angle = -6;
  pose.facing_left = false;
  pose.tail_length = 58;
  pose.tail_spread = 50;
  pose.dorsal_height = 34;
  pose.anal_depth = 44;
  pose.wave = 1.3;
  PaintFish(painter, pose, ColoursNamed(QStringLiteral("red")));
  PaintBubbleColumn(painter, QPointF(222, water.bottom() - 10), 120, random);

  // The plain strip for the splash window's message, under a thin rule.
  painter.setRenderHint(QPainter::Antialiasing, false);
  // With antialiasing off, the rule and strip get hard edges. Coming last, they cover whatever
  // hangs below the water.
  painter.fillRect(QRectF(0, kTitleStripTop - 2, kTitlePictureWidth, 2), QColor(40, 70, 100));
  painter.fillRect(QRectF(0, kTitleStripTop, kTitlePictureWidth, kTitlePictureHeight - kTitleStripTop),
                   QColor(242, 245, 248));
  return image;
}
