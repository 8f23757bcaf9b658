/*
 * Paints the welcome picture from back to front with one QPainter on one QImage: the wall first,
 * then the water, plants and small fish, the large fish and the bubbles, and last the glass, hood
 * and stand that frame them. Whatever is painted later covers what is already there, so the order
 * of the calls is part of the picture. One generator, seeded from a fixed name, serves the plants,
 * small fish and bubbles, so adding or moving a draw can change what is painted after it.
 */
#include "tools/pictures/welcome_picture.h"

#include <QLinearGradient>
#include <QPainter>

#include "tools/pictures/aquarium.h"
#include "tools/pictures/art_seed.h"
#include "tools/pictures/fish.h"
#include "tools/pictures/seeded_random.h"
#include "tools/pictures/small_fish.h"

namespace {

void PaintRoom(QPainter& painter) {
  QLinearGradient wall(QPointF(0, 0), QPointF(0, kWelcomePictureHeight));
  wall.setColorAt(0, QColor(246, 236, 214));
  wall.setColorAt(1, QColor(214, 196, 164));
  painter.fillRect(QRectF(0, 0, kWelcomePictureWidth, kWelcomePictureHeight), wall);
}

void PaintStand(QPainter& painter, const QRectF& stand) {
  QLinearGradient wood(stand.topLeft(), stand.bottomLeft());
  wood.setColorAt(0, QColor(140, 92, 52));
  wood.setColorAt(1, QColor(92, 56, 30));
  painter.setPen(QPen(QColor(60, 34, 16), 1));
  painter.setBrush(wood);
  painter.drawRect(stand);
  const double mid = stand.center().x();
  painter.setBrush(Qt::NoBrush);
  // The two door panels keep 8 pixels from the outer edges and 2 from the middle. For the stand at
  // x 6, 243 wide, the left panel runs from 14 to 125.5 and the right one from 129.5 to 241, with
  // the knobs at 117.5 and 137.5.
  painter.drawRect(stand.adjusted(8, 8, -(stand.width() / 2) - 2, -6));
  painter.drawRect(stand.adjusted(stand.width() / 2 + 2, 8, -8, -6));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(220, 190, 120));
  painter.drawEllipse(QPointF(mid - 10, stand.center().y() + 2), 2, 2);
  painter.drawEllipse(QPointF(mid + 10, stand.center().y() + 2), 2, 2);
}

}  // namespace

QImage DrawWelcomePicture() {
  QImage image(kWelcomePictureWidth, kWelcomePictureHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  SeededRandom random(ArtSeed(QStringLiteral("zelvopic1")));
  // A new QImage holds uninitialised pixels, so this fill of the whole area has to come before
  // everything else.
  PaintRoom(painter);

  const QRectF tank(14, 22, 227, 150);
  PaintAquariumBack(painter, tank, random);
  PaintSwordPlant(painter, QPointF(tank.left() + 40, tank.bottom() - 14), 70, random);
  PaintGrassPlant(painter, QPointF(tank.right() - 30, tank.bottom() - 12), 120, -0.2, 9, random);
  for (int i = 0; i < 5; ++i) {
    PaintSmallFish(painter,
                   QPointF(tank.left() + 120 + random.Uniform(-45, 60), tank.top() + random.Uniform(18, 60)),
                   random.Uniform(13, 17), i % 3 == 0, QColor(60, 200, 255));
  }
  FishPose pose;
  pose.centre = QPointF(102, 100);
  pose.scale = 0.66;
  pose.angle = 4;
  pose.facing_left = true;
  pose.wave = 2.2;
  PaintFish(painter, pose, ColoursNamed(QStringLiteral("royal")));
  PaintBubbleColumn(painter, QPointF(tank.right() - 12, tank.bottom() - 8), tank.top() + 4, random);

  // Glass, hood and stand.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(255, 255, 255, 110), 3));
  painter.drawLine(QPointF(tank.left() + 6, tank.top() + 10), QPointF(tank.left() + 6, tank.bottom() - 30));
  painter.setPen(QPen(QColor(30, 36, 44), 2.5));
  // The brush is still empty here, so only the outline is drawn and the painted water stays
  // visible.
  painter.drawRect(tank);
  QLinearGradient hood(QPointF(0, 8), QPointF(0, 24));
  hood.setColorAt(0, QColor(70, 76, 86));
  hood.setColorAt(1, QColor(24, 28, 34));
  painter.setPen(QPen(QColor(10, 10, 14), 1));
  painter.setBrush(hood);
  painter.drawRoundedRect(QRectF(8, 8, 239, 16), 4, 4);
  PaintStand(painter, QRectF(6, 173, 243, 52));
  return image;
}
