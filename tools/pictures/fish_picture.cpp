/*
 * Paints an aquarium's back, a fish and the aquarium's front onto one image, drawing on a single
 * random source throughout.
 */
#include "tools/pictures/fish_picture.h"

#include <QPainter>

#include "tools/pictures/aquarium.h"
#include "tools/pictures/art_seed.h"
#include "tools/pictures/fish.h"
#include "tools/pictures/seeded_random.h"

QImage DrawFishPicture(const QString& colour, int number) {
  QImage image(kFishPictureWidth, kFishPictureHeight, QImage::Format_RGB32);
  // Colour "lav" and number 1 hash as "lav1".
  SeededRandom random(ArtSeed(colour + QString::number(number)));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(0, 0, kFishPictureWidth, kFishPictureHeight);
  // This must come first: a new QImage holds undefined pixels, and the water fills them all.
  PaintAquariumBack(painter, area, random);

  FishPose pose;
  pose.facing_left = random.Int(0, 1) == 1;
  pose.angle = random.Uniform(-12, 10);
  pose.tail_length = random.Uniform(40, 56);
  pose.tail_spread = random.Uniform(36, 50);
  pose.dorsal_height = random.Uniform(22, 34);
  pose.anal_depth = random.Uniform(30, 42);
  pose.wave = random.Uniform(0, 6.28);
  pose.ripple = random.Uniform(0.6, 1.4);
  pose.scale = random.Uniform(1.12, 1.28);
  // The body's middle, shifted so that the long tail stays in the picture.
  const double shift = (pose.facing_left ? -1 : 1) * 18 * pose.scale;
  pose.centre = QPointF(kFishPictureWidth / 2.0 + shift + random.Uniform(-8, 8),
                        kFishPictureHeight * 0.43 + random.Uniform(-8, 8));
  PaintFish(painter, pose, ColoursNamed(colour));

  PaintAquariumFront(painter, area, random);
  return image;
}
