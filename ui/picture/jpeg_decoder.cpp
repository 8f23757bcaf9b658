/*
 * Decodes a JPEG held in memory in two layers. Decode makes the libjpeg calls and reports by
 * return code, since libjpeg's errors come back to it by longjmp; DecodeJpeg owns the image and
 * the trap and turns the failing codes into exceptions. Format and size are checked after the
 * header is read, before memory for the pixels is taken.
 */
#include "ui/picture/jpeg_decoder.h"

#include "ui/picture/jpeg_error_trap.h"
#include "ui/picture/picture_error.h"

namespace {

enum class Outcome { Decoded, Failed, Cmyk, TooLarge };

// Decodes data into *image. On Failed the reason is in trap->message; on
// TooLarge *width and *height hold the picture's size.
// Nothing with a destructor lives in this frame (see JpegErrorTrap).
Outcome Decode(const unsigned char* data, unsigned long size, QSize at_least, QImage* image,
               JpegErrorTrap* trap, int* width, int* height) {
  jpeg_decompress_struct info{};
  info.err = ArmJpegErrorTrap(trap, true);
  // Must be set before the first call into libjpeg, as an error in any of them jumps here. The
  // info object is zeroed above, so destroying it works even if its creation failed.
  if (setjmp(trap->jump) != 0) {
    jpeg_destroy_decompress(&info);
    return Outcome::Failed;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return Outcome::Cmyk;
  }
  *width = static_cast<int>(info.image_width);
  *height = static_cast<int>(info.image_height);
  // Both limits count: 8000 x 6000 passes on its sides but is refused for its 48 million pixels.
  if (*width > kMaxJpegSide || *height > kMaxJpegSide ||
      qint64{*width} * *height > kMaxJpegPixels) {
    jpeg_destroy_decompress(&info);
    return Outcome::TooLarge;
  }
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  info.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  if (at_least.isValid()) {
    int denom = 1;
    // Halves the size while the next reduction, rounded up, still covers at_least. For 4000 x 3000
    // and at_least 900 x 700, 1/2 gives 2000 x 1500 and 1/4 gives 1000 x 750, but 1/8 would give
    // 500 x 375, so denom stays 4.
    while (denom < 8 && (*width + 2 * denom - 1) / (2 * denom) >= at_least.width() &&
           (*height + 2 * denom - 1) / (2 * denom) >= at_least.height()) {
      denom *= 2;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(denom);
  }
  jpeg_start_decompress(&info);
  *image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                  grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  if (image->isNull() || static_cast<int>(info.output_components) != (grey ? 1 : 3)) {
    std::snprintf(trap->message, sizeof trap->message, "not enough memory");
    jpeg_destroy_decompress(&info);
    return Outcome::Failed;
  }
  while (info.output_scanline < info.output_height) {
    // The row address is asked of the image each time because QImage pads its rows to multiples of
    // 4 bytes. Reading a row advances output_scanline, which ends the loop.
    JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return Outcome::Decoded;
}

}  // namespace

// The default at_least is an invalid size, which means full resolution.
QImage DecodeJpeg(const QByteArray& bytes, const QString& source, QSize at_least) {
  QImage image;
  JpegErrorTrap trap{};
  int width = 0;
  int height = 0;
  switch (Decode(reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()), at_least, &image, &trap, &width,
                 &height)) {
    case Outcome::Decoded:
      return image;
    case Outcome::Cmyk:
      throw UnreadablePicture(source, "CMYK JPEG pictures are not supported");
    case Outcome::TooLarge:
      throw UnreadablePicture(source, QStringLiteral("the picture is too large (%1 x %2 pixels)")
                                          .arg(width)
                                          .arg(height));
    case Outcome::Failed:
      break;
  }
  throw UnreadablePicture(source, QString::fromLocal8Bit(trap.message));
}
