// Our 24-bit bitmap writer: the exact bytes of a small picture, and Qt's
// bitmap reader gives the same pixels back.
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "ui/picture/bmp_writer.h"
#include "ui/picture/picture_error.h"
#include "ui/picture/picture_file.h"

namespace {

// 3 x 2: top row red, green, blue; bottom row white, black, grey.
QImage SixPixels() {
  QImage image(3, 2, QImage::Format_RGB32);
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  image.setPixelColor(1, 0, QColor(0, 255, 0));
  image.setPixelColor(2, 0, QColor(0, 0, 255));
  image.setPixelColor(0, 1, QColor(255, 255, 255));
  image.setPixelColor(1, 1, QColor(0, 0, 0));
  image.setPixelColor(2, 1, QColor(128, 128, 128));
  return image;
}

}  // namespace

TEST(BmpWriter, WritesHeadersAndBottomUpPaddedRowsByteForByte) {
  const std::vector<unsigned char> golden = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  // size, 3 x 2, 1 plane, 24 bits
      24, 0, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // rows 24 bytes, 96 dpi
      255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0,  // bottom row first (B, G, R), padded
      0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,        // top row
  };
  const QByteArray file = EncodeBmp24(SixPixels());
  EXPECT_EQ(std::vector<unsigned char>(file.begin(), file.end()), golden);
}

TEST(BmpWriter, QtReadsBackTheSamePixels) {
  const QImage original(SixPixels());
  const QImage read = DecodePicture(EncodeBmp24(original), QStringLiteral("six"));
  ASSERT_EQ(read.size(), original.size());
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(read.pixel(x, y), original.pixel(x, y)) << x << "," << y;
  }
}

TEST(BmpWriter, AnEmptyImageIsRefused) {
  EXPECT_THROW(EncodeBmp24(QImage()), EPictureError);
}
