// The photographs of the sample entries: a fish of one colour over an
// aquarium, 240 x 200 pixels. The number (1 for "lav1") seeds the fish's
// pose and fins and the aquarium around it.
#pragma once

#include <QImage>
#include <QString>

inline constexpr int kFishPictureWidth = 240;
inline constexpr int kFishPictureHeight = 200;

// colour as in ColoursNamed ("lav", "pas", ...).
QImage DrawFishPicture(const QString& colour, int number);
