/*
 * Shows one image in a frame, at its own size, stretched, or stretched with its proportions kept.
 * Setters store a flag and ask for a repaint; those that change the picture, the frame or
 * auto-size go through PictureChanged, which may also resize the box. At paint time PictureRect
 * turns the flags into the target rectangle.
 */
#include "ui/picture/picture_box.h"

#include <QPainter>
#include <qdrawutil.h>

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

void PictureBox::SetProportional(bool on) {
  proportional_ = on;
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
  // The frame's width is part of sizeHint, so an auto-sized box has to be resized too.
  PictureChanged();
}

QSize PictureBox::sizeHint() const {
  const int frame = 2 * frameWidth();
  // A 100 x 80 picture in a frame 2 wide asks for 104 x 84.
  return picture_.isNull() ? QFrame::sizeHint() : picture_.size() + QSize(frame, frame);
}

void PictureBox::PictureChanged() {
  if (auto_size_ && !picture_.isNull()) resize(sizeHint());
  update();
}

bool PictureBox::Shaped() const { return stretch_ && proportional_ && !picture_.isNull(); }

QRect PictureBox::PictureRect() const {
  const QRect area = contentsRect();
  if (picture_.isNull()) return area;
  if (!stretch_) {
    QPoint at = area.topLeft();
    // For a picture larger than the area the offset is negative, so the middle shows and
    // paintEvent clips the edges.
    if (center_) at += QPoint((area.width() - picture_.width()) / 2, (area.height() - picture_.height()) / 2);
    return QRect(at, picture_.size());
  }
  if (!proportional_) return area;
  // The frame goes around the picture: the whole box is the room.
  const int frame = frameWidth();
  const QSize room = rect().size() - QSize(2 * frame, 2 * frame);
  // The room is kept to at least 1 x 1 for boxes smaller than their frame. A 400 x 400 picture in
  // a 200 x 100 box with a frame of 2 has 196 x 96 of room, becomes 96 x 96 and lands at x 52, y
  // 2: centred across, at the top, whatever center_ says.
  const QSize shape = picture_.size().scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - shape.width()) / 2, frame), shape);
}

void PictureBox::paintEvent(QPaintEvent* event) {
  // QFrame's own painting is skipped here, as it would draw the frame around the whole box.
  if (Shaped()) {
    // The frame around the picture only; the rest of the box stays clear.
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), palette().window());
    const QRect picture = PictureRect();
    const int frame = frameWidth();
    if (frame > 0) {
      qDrawShadePanel(&painter, picture.adjusted(-frame, -frame, frame, frame), palette(), true, frame);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, picture_);
    return;
  }
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  // Keeps an unstretched picture that is larger than the box from covering the frame.
  painter.setClipRect(contentsRect());
  if (stretch_) painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(PictureRect(), picture_);
}
