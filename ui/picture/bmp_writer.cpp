// A 24-bit bitmap file; every integer little-endian.
//
//   offset size  field
//   --- file header (14 bytes) ---
//      0    2    "BM"
//      2    4    file size in bytes
//      6    4    reserved: 0
//     10    4    offset of the pixel rows: 54
//   --- info header (40 bytes) ---
//     14    4    info header size: 40
//     18    4    width in pixels
//     22    4    height in pixels (positive: the bottom row comes first)
//     26    2    planes: 1
//     28    2    bits per pixel: 24
//     30    4    compression: 0 (none)
//     34    4    size of the pixel rows in bytes
//     38    4    horizontal resolution: 3780 pixels per metre (96 dpi)
//     42    4    vertical resolution: 3780
//     46    4    colours in the colour table: 0
//     50    4    important colours: 0
//   --- pixel rows ---
//     54         height rows, bottom row first; per pixel blue, green, red;
//                each row padded with zero bytes to a multiple of 4 bytes
#include "ui/picture/bmp_writer.h"

#include <cstdint>
#include <limits>

#include "ui/picture/picture_error.h"

namespace {

constexpr int kHeadersSize = 54;
constexpr uint32_t kPixelsPerMetre = 3780;

void PutLe(char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

QByteArray EncodeBmp24(const QImage& image) {
  if (image.isNull()) throw EPictureError("Cannot write an empty picture as a bitmap");
  const int64_t width = image.width();
  const int64_t height = image.height();
  const int64_t stride = (width * 3 + 3) / 4 * 4;
  const int64_t rows_size = stride * height;
  if (kHeadersSize + rows_size > std::numeric_limits<int32_t>::max()) {
    throw EPictureError("The picture is too large for a bitmap file");
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray file(static_cast<qsizetype>(kHeadersSize + rows_size), '\0');
  char* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  PutLe(p + 2, static_cast<uint32_t>(file.size()), 4);
  PutLe(p + 10, kHeadersSize, 4);
  PutLe(p + 14, 40, 4);
  PutLe(p + 18, static_cast<uint32_t>(width), 4);
  PutLe(p + 22, static_cast<uint32_t>(height), 4);
  PutLe(p + 26, 1, 2);
  PutLe(p + 28, 24, 2);
  PutLe(p + 34, static_cast<uint32_t>(rows_size), 4);
  PutLe(p + 38, kPixelsPerMetre, 4);
  PutLe(p + 42, kPixelsPerMetre, 4);
  for (int64_t y = 0; y < height; ++y) {
    const uchar* source = rgb.constScanLine(static_cast<int>(height - 1 - y));
    char* row = p + kHeadersSize + y * stride;
    for (int64_t x = 0; x < width; ++x) {
      row[3 * x + 0] = static_cast<char>(source[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(source[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(source[3 * x + 0]);
    }
  }
  return file;
}
