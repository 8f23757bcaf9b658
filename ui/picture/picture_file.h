// Reading pictures: JPEG through libjpeg, Windows bitmaps through Qt's own
// reader. The kind is told by the first bytes, not by the file name.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes the bytes of a JPEG or bitmap picture. Throws EPictureError naming
// source when they are neither, or cannot be decoded.
QImage DecodePicture(const QByteArray& bytes, const QString& source);
// DecodePicture for showing a field's picture: a null image when the bytes
// are empty or cannot be decoded. Never throws EPictureError.
QImage DecodePictureOrNone(const QByteArray& bytes);
// DecodePictureOrNone for a picture stretched over size pixels: a larger
// picture comes scaled down to size (a JPEG decoded at a reduced size on the
// way, so the whole picture is never held); a smaller one keeps its own.
// Requires: size is valid.
QImage DecodePictureToFit(const QByteArray& bytes, QSize size);

// The bytes of a file. Throws EPictureError naming path when it cannot be
// opened or read.
QByteArray ReadPictureFile(const QString& path);

// ReadPictureFile then DecodePicture, path naming the source.
QImage LoadPictureFile(const QString& path);
