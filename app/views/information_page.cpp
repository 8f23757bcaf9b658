/*
 * Builds an information page at fixed positions inside a scroll box that fills the page. The
 * number n picks the heading and the text and goes into the widget names, so that they differ
 * between pages. The picture box is returned empty for the caller to load.
 */
#include "app/views/information_page.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <array>

#include "app/views/information_texts.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/align.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/named.h"
#include "ui/widgets/scroll_box.h"

namespace {

// In page order: page n takes entry n - 1, and InformationText(n) must match it.
constexpr std::array<const char*, 5> kHeadings = {
    "Color and Identification", "Feeding Habits", "Personality Traits", "Health Tips",
    "Definitions"};

}  // namespace

PictureBox* BuildInformationPage(QWidget* page, int n) {
  auto* box = Named(new ScrollBox(page), QStringLiteral("Info%1Box").arg(n));
  SetAlign(box, Align::Client);
  QWidget* content = box->Content();

  auto* heading = Named(new QLabel(QString::fromLatin1(kHeadings[n - 1]), content),
                        QStringLiteral("Info%1Heading").arg(n));
  heading->setTextFormat(Qt::PlainText);
  heading->setFont(FormFont(QStringLiteral("Times New Roman"), 18, fsBold));
  heading->move(10, 6);
  heading->adjustSize();
  Placed(new Bevel(content, Bevel::Shape::TopLine), QStringLiteral("Info%1Bevel").arg(n), 8, 34,
         598, 2);

  auto* image = Placed(new PictureBox(content), QStringLiteral("Image%1").arg(n), 10, 44, 190, 150);
  image->SetStretch(true);

  auto* memo = Placed(new QPlainTextEdit(content), QStringLiteral("Memo%1").arg(n), 210, 44, 394,
                      262);
  memo->setPlainText(InformationText(n));
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Comes after the children are placed, since the content is fitted to them; the memo reaches
  // lowest, to 44 + 262 = 306.
  box->FitContent();
  return image;
}
