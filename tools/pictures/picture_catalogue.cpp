/*
 * Lists files without drawing them: each entry holds a name, a format and a callable that makes
 * the picture. EncodePictureFile runs the callable and chooses the encoder from the format, so a
 * list takes little memory and a failing drawing shows up only when its entry is encoded.
 */
#include "tools/pictures/picture_catalogue.h"

#include <QBuffer>

#include <stdexcept>

#include "tools/pictures/fish_picture.h"
#include "tools/pictures/glyphs.h"
#include "tools/pictures/link_icons.h"
#include "tools/pictures/title_picture.h"
#include "tools/pictures/welcome_picture.h"
#include "ui/picture/bmp_writer.h"
#include "ui/picture/jpeg_encoder.h"

namespace {

constexpr int kJpegQuality = 90;

}  // namespace

std::vector<PictureFile> PicsFolderFiles() {
  std::vector<PictureFile> files = {
      {QStringLiteral("zelvotitle2.jpg"), PictureFormat::Jpeg, DrawTitlePicture},
      {QStringLiteral("zelvopic1.jpg"), PictureFormat::Jpeg, DrawWelcomePicture},
  };
  const struct {
    const char* colour;
    int number;
  } fish[] = {{"lav", 1},  {"pas", 1},   {"pas", 2},    {"pas", 6},  {"pag", 1},  {"pink", 1},
              {"purple", 1}, {"red", 1}, {"royal", 1}, {"steel", 1}, {"teal", 3}, {"teal", 4}};
  for (const auto& f : fish) {
    const QString colour = QString::fromLatin1(f.colour);
    const int number = f.number;
    // The callable outlives the loop, so it captures colour and number by value. The pair "pas"
    // and 6 becomes "pas6.bmp".
    files.push_back({colour + QString::number(number) + ".bmp", PictureFormat::Bitmap,
                     [colour, number] { return DrawFishPicture(colour, number); }});
  }
  // These must match the names in the icon table; an unknown one throws only once it is drawn.
  for (const char* icon :
       {"support", "userguid", "feedback", "products", "zelvobks", "zelvolnk", "webcom", "fenaqu"}) {
    const QString name = QString::fromLatin1(icon);
    files.push_back({name + ".bmp", PictureFormat::Bitmap, [name] { return DrawLinkIcon(name); }});
  }
  return files;
}

std::vector<PictureFile> GlyphFiles() {
  std::vector<PictureFile> files;
  for (const QString& name : GlyphNames()) {
    files.push_back({name + ".png", PictureFormat::Png, [name] { return DrawGlyph(name); }});
  }
  return files;
}

QByteArray EncodePictureFile(const PictureFile& file) {
  const QImage image = file.draw();
  switch (file.format) {
    case PictureFormat::Jpeg:
      return EncodeJpeg(image, kJpegQuality);
    case PictureFormat::Bitmap:
      return EncodeBmp24(image);
    case PictureFormat::Png: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // save reports failure by its result alone, so it is turned into an exception here;
      // otherwise empty or partial bytes would be returned.
      if (!image.save(&buffer, "PNG")) {
        throw std::runtime_error("cannot encode " + file.name.toStdString() + " as PNG");
      }
      return bytes;
    }
  }
  // Reached only by a value outside the enum.
  return {};
}
