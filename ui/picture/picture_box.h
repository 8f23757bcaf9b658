// PictureBox: a control that shows one picture, fed from a file or from the
// bytes of a field. Its options: sized to its picture, centred, stretched to
// fill it (or, proportional, to the largest size of the picture's own shape
// that fits, at the top and centred across, the frame around the picture),
// transparent (its background is not painted) and framed (a sunken border).
// Painting never fails: bytes that cannot be decoded show an empty frame.
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QString>

class PictureBox : public QFrame {
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Loads the picture of a file. Throws EPictureError naming path when it
  // cannot be read or decoded; the box then keeps the picture it had.
  void LoadFromFile(const QString& path);
  // Shows the picture of bytes (a JPEG or a bitmap); bytes that cannot be
  // decoded, and empty bytes, clear the box. Never throws.
  void SetPictureBytes(const QByteArray& bytes);
  void SetPicture(const QImage& picture);
  void Clear();
  const QImage& Picture() const { return picture_; }

  // Sizes the box to its picture (plus the frame) whenever the picture changes.
  void SetAutoSize(bool on);
  void SetCenter(bool on);
  void SetStretch(bool on);
  // With stretch: keeps the picture's shape.
  void SetProportional(bool on);
  // Where the picture is painted, in the box's coordinates (the frame's
  // inside when there is none).
  QRect PictureRect() const;
  void SetTransparent(bool on);
  void SetFramed(bool on);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PictureChanged();
  // Stretched in the picture's shape: painted with its own frame.
  bool Shaped() const;

  QImage picture_;
  bool auto_size_ = false;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool transparent_ = false;
};
