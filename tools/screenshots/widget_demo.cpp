/*
 * Builds a sample dialog from the form helpers, all of it in the constructor. The window is sized
 * first, then come the header, button strip and status bar, then a picture aligned left, a
 * splitter and a scroll box for the rest. Two local functions fill the strip and the scroll box's
 * page.
 */
#include "tools/screenshots/widget_demo.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "ui/picture/picture_box.h"
#include "ui/widgets/align.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/scroll_box.h"
#include "ui/widgets/speed_button.h"
#include "ui/widgets/splitter.h"
#include "ui/widgets/status_bar.h"
#include "ui/widgets/window_placement.h"

namespace {

void AddSpeedButtons(QWidget* strip) {
  // glyphs and captions are matched by index, so both need the same order and as many entries as
  // the loop counts.
  const char* const glyphs[] = {"notebook", "calendar", "camera", "globe", "palette",
                                "food_tin", "fish_face", "cross", "book"};
  const char* const captions[] = {"Journal", "Activities", "Photos", "Internet", "Color ID",
                                  "Feeding", "Personality", "Health", "Definitions"};
  for (int i = 0; i < 9; ++i) {
    auto* button = new SpeedButton(QString::fromLatin1(captions[i]),
                                   QIcon(QStringLiteral(":/glyphs/%1.png").arg(glyphs[i])), strip);
    // A step of 49 leaves 2 pixels between buttons 47 wide. The last one, at 4 + 8 * 49 = 396,
    // ends at 443, inside the dialog's 460.
    Placed(button, QStringLiteral("Type%1But").arg(i + 1), 4 + i * 49, 3, 47, 42);
  }
}

// The controls are children of the content widget, not of box itself, so their coordinates count
// from the page's corner.
void AddPicturePage(ScrollBox* box, const QString& pics_folder) {
  QWidget* page = box->Content();
  auto* heading = Placed(new QLabel(QStringLiteral("Feeding Habits"), page),
                         QStringLiteral("Heading"), 8, 6, 200, 22);
  heading->setFont(FormFont(QStringLiteral("Times New Roman"), 16, fsBold));
  Placed(new Bevel(page, Bevel::Shape::TopLine), QStringLiteral("Bevel1"), 8, 30, 260, 2);
  auto* picture = Placed(new PictureBox(page), QStringLiteral("Image2"), 8, 38, 120, 100);
  picture->SetStretch(true);
  picture->SetFramed(true);
  picture->LoadFromFile(pics_folder + "/pink1.bmp");
  // Starts 8 pixels to the right of the picture, which ends at 128.
  auto* memo = Placed(new QTextEdit(page), QStringLiteral("Memo2"), 136, 38, 150, 160);
  memo->setReadOnly(true);
  memo->setPlainText(QStringLiteral("A scroll box keeps its controls where the form puts "
                                    "them and scrolls when they reach beyond it."));
}

}  // namespace

WidgetDemo::WidgetDemo(const QString& pics_folder) {
  setObjectName(QStringLiteral("WidgetDemo"));
  setWindowTitle(QStringLiteral("Form helpers"));
  // Must come before the strip is made, whose width is taken from width().
  PlaceCentred(this, 460, 330);
  Named(new HeaderStrip(QStringLiteral("Select and Run Report"), this), QStringLiteral("Header"));
  auto* strip = Named(new QWidget(this), QStringLiteral("ButtonStrip"));
  strip->resize(width(), 48);
  SetAlign(strip, Align::Top);
  AddSpeedButtons(strip);
  AddStatusBar(this, QStringLiteral("StatusBar1"));

  auto* left = Named(new PictureBox(this), QStringLiteral("PicImage"));
  left->SetCenter(true);
  left->SetFramed(true);
  left->LoadFromFile(pics_folder + "/fenaqu.bmp");
  // Passes the present height back, so that only the width changes.
  left->resize(150, left->height());
  SetAlign(left, Align::Left);
  Named(new Splitter(this, Align::Left), QStringLiteral("Splitter1"))->SetColor(Qt::black);
  auto* scroll = Named(new ScrollBox(this), QStringLiteral("ScrollBox1"));
  SetAlign(scroll, Align::Client);
  AddPicturePage(scroll, pics_folder);
  // Sits on the same content widget as the page, 6 pixels below the memo, which ends at 38 + 160 =
  // 198.
  AddKindButton(scroll->Content(), ButtonKind::Ok, QStringLiteral("OKBut"))
      ->setGeometry(8, 204, 75, 25);
}
