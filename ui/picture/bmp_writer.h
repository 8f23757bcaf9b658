// Our writer of Windows bitmap files: 24 bits per pixel, rows bottom-up, no
// compression, 96 dots per inch. The file layout is drawn in bmp_writer.cpp.
#pragma once

#include <QByteArray>
#include <QImage>

// The bitmap file of image (alpha is dropped). Throws EPictureError for an
// empty image or one whose file would exceed 2 GB.
QByteArray EncodeBmp24(const QImage& image);
