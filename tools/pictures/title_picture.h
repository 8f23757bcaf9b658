// The title picture ("zelvotitle2.jpg"), 255 x 295 pixels: the program's
// name in ornate lettering and a long-finned fish, with a plain light strip
// at the bottom (from y 252) on which the splash window writes its message.
#pragma once

#include <QImage>

inline constexpr int kTitlePictureWidth = 255;
inline constexpr int kTitlePictureHeight = 295;
inline constexpr int kTitleStripTop = 252;

QImage DrawTitlePicture();
