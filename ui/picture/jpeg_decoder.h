// JPEG decoding through libjpeg: baseline and progressive, RGB (YCbCr) and
// greyscale. CMYK and YCCK pictures are refused. libjpeg's warnings (corrupt
// data, premature end of the data) are errors here: a damaged picture is
// refused rather than shown half grey.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Largest picture accepted: each side and the number of pixels.
inline constexpr int kMaxJpegSide = 16384;
inline constexpr qint64 kMaxJpegPixels = 40'000'000;

// Decodes bytes into an RGB888 image, or Grayscale8 for a greyscale picture.
// With a valid at_least, a picture larger than it on both sides is decoded
// at the smallest of libjpeg's reductions (1/2, 1/4, 1/8) that still covers
// it. Throws EPictureError naming source when the bytes are not a JPEG
// picture we can show, are damaged or truncated, or exceed the limits above.
QImage DecodeJpeg(const QByteArray& bytes, const QString& source, QSize at_least = QSize());
