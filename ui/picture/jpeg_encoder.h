// JPEG encoding through libjpeg: a baseline JFIF picture, greyscale for a
// Grayscale8 image and YCbCr colour for every other. The same image and
// quality always give the same bytes (no time stamps, no random choices).
#pragma once

#include <QByteArray>
#include <QImage>

// Encodes image (1 <= quality <= 100). Throws EPictureError when the image is
// empty or libjpeg fails.
QByteArray EncodeJpeg(const QImage& image, int quality);
