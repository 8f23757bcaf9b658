// The picture box: fed from bytes it never fails, fed from a file it names
// the file, and it sizes, centres and stretches as asked.
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "ui/picture/bmp_writer.h"
#include "ui/picture/jpeg_encoder.h"
#include "ui/picture/picture_box.h"
#include "ui/picture/picture_error.h"
#include "ui/support/pictures.h"

using testing_support::FilledImage;
using testing_support::TempDir;

TEST(PictureBox, UndecodableBytesShowAnEmptyFrameAndPaintWithoutError) {
  const QByteArray good = EncodeJpeg(FilledImage(40, 30, Qt::red), 90);
  // Four kinds of bad input: a JPEG cut in half, a bitmap signature with no bitmap behind it,
  // text, and no bytes at all.
  for (const QByteArray& bytes : {good.left(good.size() / 2), QByteArray("BMgarbage"),
                                  QByteArray("plain text"), QByteArray()}) {
    PictureBox box;
    // A valid picture goes in first, so the null picture below proves that bad bytes clear the old
    // one. LoadFromFile differs: its failure keeps the old picture.
    box.SetPicture(FilledImage(10, 10, Qt::blue));
    box.SetFramed(true);
    box.resize(60, 50);
    EXPECT_NO_THROW(box.SetPictureBytes(bytes));
    EXPECT_TRUE(box.Picture().isNull());
    // Grabbing renders the widget, which runs the paint code with a frame and no picture.
    EXPECT_FALSE(box.grab().isNull());
  }
}

TEST(PictureBox, ABadFileIsAnErrorNamingItAndTheOldPictureStays) {
  TempDir dir;
  const std::string path = dir.Write("broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
  PictureBox box;
  box.SetPicture(FilledImage(10, 10, Qt::blue));
  try {
    box.LoadFromFile(QString::fromStdString(path));
    // Reached only if the load did not throw.
    FAIL() << "no error";
  } catch (const EPictureError& error) {
    EXPECT_NE(error.Message.find(path), std::string::npos) << error.Message;
  }
  EXPECT_EQ(box.Picture().size(), QSize(10, 10));
}

TEST(PictureBox, SizedToItsPictureIncludingTheFrame) {
  TempDir dir;
  dir.Write("fish.bmp", EncodeBmp24(FilledImage(240, 200, Qt::green)).toStdString());
  PictureBox box;
  box.SetFramed(true);
  box.SetAutoSize(true);
  box.LoadFromFile(QString::fromStdString(dir.Path("fish.bmp")));
  // The frame takes its width on both sides: a frame 1 pixel wide would give 242 by 202.
  EXPECT_EQ(box.size(), QSize(240 + 2 * box.frameWidth(), 200 + 2 * box.frameWidth()));
}

TEST(PictureBox, PaintsCentredOrStretched) {
  struct Case {
    bool center, stretch;
    QPoint red, not_red;  // a pixel of the picture, one outside it
  };
  // The box is 100 by 80 and the picture 20 by 20. Unplaced it covers 0 to 19 both ways; centred
  // it starts at (40, 30) and so holds (50, 40); stretched it reaches (95, 75) and leaves no pixel
  // outside, which (-1, -1) marks.
  const Case cases[] = {
      {false, false, QPoint(5, 5), QPoint(50, 40)},
      {true, false, QPoint(50, 40), QPoint(5, 5)},
      {false, true, QPoint(95, 75), QPoint(-1, -1)},
  };
  for (const Case& c : cases) {
    PictureBox box;
    box.resize(100, 80);
    box.SetCenter(c.center);
    box.SetStretch(c.stretch);
    box.SetPicture(FilledImage(20, 20, Qt::red));
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(c.red), QColor(Qt::red)) << c.center << c.stretch;
    if (c.not_red.x() >= 0) {
      EXPECT_NE(shot.pixelColor(c.not_red), QColor(Qt::red));
    }
  }
}
