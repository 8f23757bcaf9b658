// The welcome picture ("zelvopic1.jpg"), 255 x 229 pixels: a planted tank
// with fish on its stand.
#pragma once

#include <QImage>

inline constexpr int kWelcomePictureWidth = 255;
inline constexpr int kWelcomePictureHeight = 229;

QImage DrawWelcomePicture();
