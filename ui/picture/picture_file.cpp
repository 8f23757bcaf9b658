/*
 * Turns picture bytes into images, choosing the decoder by the leading bytes. The strict path
 * throws EPictureError naming the source; the two lenient ones catch it and answer a null image,
 * so they pass an empty source. Loading a file reads it whole, then takes the strict path.
 */
#include "ui/picture/picture_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "ui/picture/jpeg_decoder.h"
#include "ui/picture/picture_error.h"

namespace {

// The size test comes first so that indexing stays in range; without the casts a signed char 0xFF
// would compare as -1.
bool IsJpeg(const QByteArray& bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool IsBitmap(const QByteArray& bytes) { return bytes.startsWith("BM"); }

QImage DecodeBitmap(const QByteArray& bytes, const QString& source) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "bmp");
  QImage image = reader.read();
  if (image.isNull()) throw UnreadablePicture(source, reader.errorString());
  return image;
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes, const QString& source) {
  if (IsJpeg(bytes)) return DecodeJpeg(bytes, source);
  if (IsBitmap(bytes)) return DecodeBitmap(bytes, source);
  throw UnreadablePicture(source, QStringLiteral("not a JPEG or bitmap picture"));
}

QImage DecodePictureOrNone(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  try {
    return DecodePicture(bytes, {});
  } catch (const EPictureError&) {
    return {};
  }
}

QImage DecodePictureToFit(const QByteArray& bytes, QSize size) {
  if (bytes.isEmpty() || !size.isValid()) return {};
  QImage image;
  try {
    image = IsJpeg(bytes) ? DecodeJpeg(bytes, {}, size) : DecodePicture(bytes, {});
  } catch (const EPictureError&) {
    return {};
  }
  if (image.width() <= size.width() && image.height() <= size.height()) return image;
  // Each side is capped on its own, so 800x100 for a 400x200 box becomes 400x100; a zero side is
  // raised to 1, as scaling to an empty size gives a null image.
  return image.scaled(size.boundedTo(image.size()).expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                      Qt::SmoothTransformation);
}

QByteArray ReadPictureFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw UnreadablePicture(path, file.errorString());
  QByteArray bytes = file.readAll();
  // readAll has no failure result of its own, so a read broken off midway shows only here.
  if (file.error() != QFileDevice::NoError) throw UnreadablePicture(path, file.errorString());
  return bytes;
}

QImage LoadPictureFile(const QString& path) { return DecodePicture(ReadPictureFile(path), path); }
