// JournalFolder: a fresh folder the journal runs in, made the current
// directory for its lifetime, with a "pics" folder holding small stand-ins
// of the pictures the windows read (the title and welcome JPEGs at their
// real sizes, the information bitmaps small). Header-only.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <array>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "ui/picture/bmp_writer.h"
#include "ui/picture/jpeg_encoder.h"

namespace app_testing {

inline constexpr QSize kTitlePictureSize(255, 295);
inline constexpr QSize kWelcomePictureSize(255, 229);
inline constexpr QSize kInformationPictureSize(24, 20);

class JournalFolder {
 public:
  JournalFolder() : current_(folder_.path()) {
    std::filesystem::create_directory(folder_.Path("pics"));
    WriteJpeg("zelvotitle2.jpg", kTitlePictureSize);
    WriteJpeg("zelvopic1.jpg", kWelcomePictureSize);
    for (const char* name : {"pas6.bmp", "pink1.bmp", "purple1.bmp", "royal1.bmp", "red1.bmp"}) {
      folder_.Write(std::string("pics/") + name,
                    EncodeBmp24(Filled(kInformationPictureSize)).toStdString());
    }
  }

  QString path() const { return QString::fromStdString(folder_.path()); }
  // Removes pics/name.
  void RemovePicture(const std::string& name) const {
    std::filesystem::remove(folder_.Path("pics/" + name));
  }

 private:
  static QImage Filled(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 160));
    return image;
  }
  void WriteJpeg(const std::string& name, QSize size) const {
    folder_.Write("pics/" + name, EncodeJpeg(Filled(size), 80).toStdString());
  }

  testing_support::TempDir folder_;
  testing_support::ScopedCurrentDirectory current_;
};

}  // namespace app_testing
