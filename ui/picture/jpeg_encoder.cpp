#include "ui/picture/jpeg_encoder.h"

#include <cstdlib>

#include "ui/picture/jpeg_error_trap.h"
#include "ui/picture/picture_error.h"

namespace {

// Compresses the rows of image (components bytes a pixel) into a buffer that
// libjpeg allocates with malloc (*out, freed by the caller, even on failure).
// Nothing with a destructor lives in this frame (see JpegErrorTrap).
bool Compress(const QImage* image, int components, int quality, unsigned char** out,
              unsigned long* size, JpegErrorTrap* trap) {
  jpeg_compress_struct info{};
  info.err = ArmJpegErrorTrap(trap, false);
  if (setjmp(trap->jump) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(image->width());
  info.image_height = static_cast<JDIMENSION>(image->height());
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.density_unit = 1;  // dots per inch
  info.X_density = 96;
  info.Y_density = 96;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto row = const_cast<JSAMPROW>(image->constScanLine(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) throw EPictureError("Cannot encode an empty picture as JPEG");
  const bool grey = image.format() == QImage::Format_Grayscale8;
  const QImage rows = grey ? image : image.convertToFormat(QImage::Format_RGB888);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  JpegErrorTrap trap{};
  const bool done = Compress(&rows, grey ? 1 : 3, quality, &buffer, &size, &trap);
  QByteArray bytes;
  if (done) bytes = QByteArray(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
  std::free(buffer);
  if (!done) {
    throw EPictureError("Cannot encode the picture as JPEG: " + std::string(trap.message));
  }
  return bytes;
}
