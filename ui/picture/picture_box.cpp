#include "ui/picture/picture_box.h"

#include <QPainter>

#include "ui/picture/picture_file.h"

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) { SetTransparent(false); }

void PictureBox::LoadFromFile(const QString& path) { SetPicture(LoadPictureFile(path)); }

void PictureBox::SetPictureBytes(const QByteArray& bytes) {
  SetPicture(DecodePictureOrNone(bytes));  // an undecodable field shows as an empty frame
}

void PictureBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  PictureChanged();
}

void PictureBox::Clear() { SetPicture(QImage()); }

void PictureBox::SetAutoSize(bool on) {
  auto_size_ = on;
  PictureChanged();
}

void PictureBox::SetCenter(bool on) {
  center_ = on;
  update();
}

void PictureBox::SetStretch(bool on) {
  stretch_ = on;
  update();
}

void PictureBox::SetTransparent(bool on) {
  transparent_ = on;
  setAutoFillBackground(!on);
  update();
}

void PictureBox::SetFramed(bool on) {
  setFrameStyle(on ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
  setLineWidth(on ? 2 : 0);
  PictureChanged();
}

QSize PictureBox::sizeHint() const {
  const int frame = 2 * frameWidth();
  return picture_.isNull() ? QFrame::sizeHint() : picture_.size() + QSize(frame, frame);
}

void PictureBox::PictureChanged() {
  if (auto_size_ && !picture_.isNull()) resize(sizeHint());
  update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setClipRect(area);
  if (stretch_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, picture_);
    return;
  }
  QPoint at = area.topLeft();
  if (center_) {
    at += QPoint((area.width() - picture_.width()) / 2, (area.height() - picture_.height()) / 2);
  }
  painter.drawImage(at, picture_);
}
