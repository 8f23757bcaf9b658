// Every picture the generator writes: the files of the journal's "pics"
// folder and the speed-button glyphs, each with its format and drawing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

enum class PictureFormat { Jpeg, Bitmap, Png };

struct PictureFile {
  QString name;  // file name, e.g. "lav1.bmp"
  PictureFormat format;
  std::function<QImage()> draw;
};

// The 22 files of "pics": title and welcome JPEGs, 12 fish and 8 link icons.
std::vector<PictureFile> PicsFolderFiles();
// The 9 glyph PNGs ("notebook.png", ...).
std::vector<PictureFile> GlyphFiles();

// The file's bytes: its picture drawn and encoded (JPEG through libjpeg at
// quality 90, our 24-bit bitmap writer, Qt's PNG writer). The same file
// always gives the same bytes.
QByteArray EncodePictureFile(const PictureFile& file);
