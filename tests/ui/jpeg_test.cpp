// JPEG through libjpeg: what we encode decodes back, and every kind of bad
// picture is a clear error naming its source instead of ending the process.
#include <QBuffer>
#include <QImage>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/exceptions.h"
#include "ui/picture/jpeg_decoder.h"
#include "ui/picture/jpeg_encoder.h"
#include "ui/picture/picture_error.h"
#include "ui/picture/picture_file.h"

namespace {

// Red grows from left to right and green from top to bottom over a constant blue, so a shifted,
// flipped or wrongly scaled picture shows up in single pixels. In a width of 400, x = 360 gives a
// red of 360 * 255 / 400 = 229.
QImage Gradient(QImage::Format format, int width, int height) {
  QImage image(width, height, format);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 128));
    }
  }
  return image;
}

// A 16 x 8 CMYK picture written with libjpeg directly.
QByteArray CmykJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Has to be in place before jpeg_create_compress, which already reports its errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  // A null buffer of size 0 makes jpeg_mem_dest allocate its own memory, which the caller must
  // free.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 8;
  info.input_components = 4;
  info.in_color_space = JCS_CMYK;
  // Derives its settings from in_color_space, so the colour space has to be set first.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  unsigned char row[16 * 4] = {};
  // jpeg_write_scanlines advances next_scanline, which ends the loop after eight copies of the
  // same row.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // The buffer pointer and size are final only after this call, as the buffer may be replaced
  // while it grows.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // QByteArray copies the bytes, so the buffer can be freed right after.
  QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  return bytes;
}

// Index of the first byte after the start-of-frame marker's length field.
qsizetype FrameHeader(const QByteArray& jpeg) {
  // FF C0 marks a baseline frame. Two bytes of marker and two of length are skipped, hence the 4;
  // without such a marker the answer is -1.
  const qsizetype at = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  return at < 0 ? -1 : at + 4;
}

std::string DecodeError(const QByteArray& bytes, const QString& source) {
  try {
    DecodePicture(bytes, source);
  } catch (const EPictureError& error) {
    return error.Message;
  }
  // Stands for success, and contains none of the reasons the tests look for, so a bad picture that
  // decodes fails its case.
  return "(decoded)";
}

}  // namespace

// A colour picture comes back as RGB888, while a grey one stays grey with one channel. JPEG is
// lossy, so the sampled colours may differ by up to 12.
TEST(Jpeg, EncodedPicturesDecodeBackToTheirSizeKindAndColours) {
  struct Case {
    QImage::Format format;
    QImage::Format decoded;
  };
  for (const Case& c : {Case{QImage::Format_RGB32, QImage::Format_RGB888},
                        Case{QImage::Format_Grayscale8, QImage::Format_Grayscale8}}) {
    const QImage original = Gradient(c.format, 61, 37);  // sizes off the 8 x 8 blocks
    const QImage decoded = DecodePicture(EncodeJpeg(original, 95), QStringLiteral("gradient"));
    ASSERT_EQ(decoded.size(), original.size());
    EXPECT_EQ(decoded.format(), c.decoded);
    for (QPoint p : {QPoint(5, 5), QPoint(30, 20), QPoint(55, 33)}) {
      const QColor want = original.pixelColor(p);
      const QColor got = decoded.pixelColor(p);
      EXPECT_NEAR(got.red(), want.red(), 12) << p.x() << "," << p.y();
      EXPECT_NEAR(got.green(), want.green(), 12);
      EXPECT_NEAR(got.blue(), want.blue(), 12);
    }
  }
}

TEST(Jpeg, EncodingTheSameImageTwiceGivesTheSameBytes) {
  const QImage image = Gradient(QImage::Format_RGB32, 40, 30);
  EXPECT_EQ(EncodeJpeg(image, 90), EncodeJpeg(image, 90));
}

TEST(Jpeg, BadPicturesFailWithAMessageNamingTheirSource) {
  const QByteArray good = EncodeJpeg(Gradient(QImage::Format_RGB32, 64, 48), 90);
  const qsizetype frame = FrameHeader(good);
  ASSERT_GT(frame, 0);

  // The picture's data cut short by an end marker a few bytes into its scan.
  const qsizetype scan = good.indexOf(QByteArray("\xFF\xDA", 2));
  ASSERT_GT(scan, 0);
  QByteArray corrupt = good;
  // FF D9 is the end-of-image marker. Placed early, it makes the scan stop short while the file
  // still seems to end properly, unlike the truncated case. Writing to corrupt leaves good
  // untouched.
  corrupt[scan + 20] = static_cast<char>(0xFF);
  corrupt[scan + 21] = static_cast<char>(0xD9);
  QByteArray oversized = good;  // the frame claims 30000 x 30000 pixels
  // The byte at frame is the sample precision; height and width follow, two bytes each with the
  // high byte first. 30000 is 7530 in hex, so each pair becomes 75 30.
  oversized[frame + 1] = static_cast<char>(30000 >> 8);
  oversized[frame + 2] = static_cast<char>(30000 & 0xFF);
  oversized[frame + 3] = static_cast<char>(30000 >> 8);
  oversized[frame + 4] = static_cast<char>(30000 & 0xFF);

  struct Case {
    const char* what;
    QByteArray bytes;
    const char* reason;  // part of the message
  };
  // libjpeg itself only warns about truncated or corrupt data and fills in the rest, so the
  // decoder has to turn those warnings into errors. The oversized case keeps valid scan data, so
  // it is the claimed size that must be refused.
  const Case cases[] = {
      {"truncated", good.left(good.size() / 2), "Premature end of JPEG file"},
      {"corrupt", corrupt, "Corrupt JPEG data"},
      {"only a signature", QByteArray("\xFF\xD8\xFF", 3) + QByteArray(20, '\0'), "Premature end"},
      {"oversized", oversized, "too large (30000 x 30000 pixels)"},
      {"CMYK", CmykJpeg(), "CMYK"},
      {"neither JPEG nor bitmap", QByteArray("GIF89a"), "not a JPEG or bitmap picture"},
  };
  for (const Case& c : cases) {
    // Each message must name both the source, in quotes, and the reason.
    const std::string message = DecodeError(c.bytes, QStringLiteral("pics/bad.jpg"));
    EXPECT_NE(message.find("\"pics/bad.jpg\""), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
  }
}

TEST(Jpeg, EmptyBytesToTheDecoderAreAnErrorNotAPicture) {
  // Calls the JPEG decoder directly, so it has to reject empty input itself.
  EXPECT_THROW(DecodeJpeg(QByteArray(), QStringLiteral("field")), EPictureError);
}

TEST(PictureFile, AMissingFileIsAnErrorNamingIt) {
  try {
    LoadPictureFile(QStringLiteral("/nonexistent/zelvopic1.jpg"));
    FAIL() << "no error";
  } catch (const EPictureError& error) {
    EXPECT_NE(error.Message.find("\"/nonexistent/zelvopic1.jpg\""), std::string::npos)
        << error.Message;
  }
}

TEST(PictureFile, APictureDecodedToFitComesAtMostAtTheSizeAndNeverLarger) {
  const QImage gradient = Gradient(QImage::Format_RGB32, 400, 300);
  QBuffer bmp_buffer;
  bmp_buffer.open(QIODevice::WriteOnly);
  gradient.save(&bmp_buffer, "BMP");
  struct Case {
    const char* what;
    QByteArray bytes;
    QSize fit;
    QSize expected;  // empty: no picture
  };
  // Each side is limited separately and the proportions are not kept: 400 x 300 in a box of 1000 x
  // 150 gives 400 x 150. Damaged or empty bytes give a null image here instead of an exception.
  const Case cases[] = {
      {"a JPEG larger than the box", EncodeJpeg(gradient, 90), QSize(100, 75), QSize(100, 75)},
      {"a JPEG larger on one side", EncodeJpeg(gradient, 90), QSize(1000, 150), QSize(400, 150)},
      {"a JPEG smaller than the box", EncodeJpeg(gradient, 90), QSize(800, 600), QSize(400, 300)},
      {"a bitmap larger than the box", bmp_buffer.data(), QSize(40, 30), QSize(40, 30)},
      {"damaged bytes", QByteArray("BM not a bitmap"), QSize(40, 30), QSize()},
      {"no bytes", QByteArray(), QSize(40, 30), QSize()},
  };
  for (const Case& c : cases) {
    const QImage image = DecodePictureToFit(c.bytes, c.fit);
    // A null QImage reports 0 x 0, which differs from a default QSize, so it is mapped before
    // comparing.
    EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.expected) << c.what;
  }
  // A reduced decode still shows the picture's colours where they were.
  const QImage small = DecodePictureToFit(EncodeJpeg(gradient, 95), QSize(100, 75));
  // The reduced picture is a quarter of the original on each side, so its point (90, 70) matches
  // (360, 280).
  EXPECT_NEAR(small.pixelColor(90, 70).red(), gradient.pixelColor(360, 280).red(), 12);
  EXPECT_NEAR(small.pixelColor(90, 70).green(), gradient.pixelColor(360, 280).green(), 12);
}
