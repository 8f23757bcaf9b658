// Small pictures for the ui tests. Header-only.
#pragma once

#include <QColor>
#include <QImage>

#include <string>

#include "ui/picture/bmp_writer.h"

namespace testing_support {

// A width x height picture of one colour.
inline QImage FilledImage(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The bytes of a width x height bitmap file of one colour, as a picture
// field holds them.
inline std::string FilledBitmapBytes(int width, int height, QColor colour) {
  return EncodeBmp24(FilledImage(width, height, colour)).toStdString();
}

}  // namespace testing_support
