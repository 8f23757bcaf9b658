/*
 * Keeps a picture field's raw bytes beside the picture drawn from them. Cut and paste go through
 * Change, which reports to the binding and writes at once, so that Store moves bytes_ into the
 * field.
 */
#include "ui/controls/data_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "classlib/dataset/field.h"
#include "ui/guard/message_guard.h"
#include "ui/picture/bmp_writer.h"

DataImage::DataImage(QWidget* parent)
    : FieldControl({[this] { Load(); }, [this] { Store(); }, {}}, parent) {
  binding_.Reload();
}

void DataImage::Load() {
  TField* field = binding_.Field();
  bytes_ = field != nullptr ? QByteArray::fromStdString(field->AsString()) : QByteArray();
  SetPictureBytes(bytes_);
}

void DataImage::Store() {
  TField* field = binding_.Field();
  if (bytes_.isEmpty()) {
    // No bytes clear the field instead of storing an empty string.
    field->Clear();
  } else {
    field->SetAsString(bytes_.toStdString());
  }
}

void DataImage::Change(const QByteArray& bytes) {
  // Needed besides the put-back below, which runs only when this change starts the edit. The
  // put-back holds its own copy, since the reload overwrites bytes_.
  bytes_ = bytes;
  SetPictureBytes(bytes_);
  binding_.UserChanged([this, bytes] {
    bytes_ = bytes;
    SetPictureBytes(bytes_);
  });
  binding_.Write();
}

void DataImage::CopyToClipboard() {
  if (!Picture().isNull()) QGuiApplication::clipboard()->setImage(Picture());
}

void DataImage::CutToClipboard() {
  if (!binding_.CanModify() || bytes_.isEmpty()) return;
  CopyToClipboard();
  Change(QByteArray());
}

void DataImage::PasteFromClipboard() {
  if (!binding_.CanModify()) return;
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return;
  QByteArray bmp;
  // When encoding fails, the guard answers false and the field keeps its picture.
  if (RunGuarded(nullptr, [&] { bmp = EncodeBmp24(image); })) Change(bmp);
}
