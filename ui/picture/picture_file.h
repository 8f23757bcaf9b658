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

// The bytes of a file. Throws EPictureError naming path when it cannot be
// opened or read.
QByteArray ReadPictureFile(const QString& path);

// ReadPictureFile then DecodePicture, path naming the source.
QImage LoadPictureFile(const QString& path);
