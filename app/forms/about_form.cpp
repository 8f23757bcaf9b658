/*
 * Builds the about box from fixed positions and fills in its picture only when the box is shown.
 * The folder is kept as the text of a hidden label, which SetDirectory writes and FormActivate
 * reads, so the directory has to be set before the box is run.
 */
#include "app/forms/about_form.h"

#include <QFrame>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>

#include "app/guard/message_guard.h"
#include "app/titles.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/bevel.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/window_placement.h"

namespace {

constexpr int kClientWidth = 339;
constexpr int kClientHeight = 464;

// A line of text starting at x, y, centred on the box.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* label = Named(new QLabel(QString::fromLatin1(text), parent), QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // The margin x is kept on both sides, which puts the centred text on the box's middle line: x =
  // 56 gives a width of 339 - 112 = 227, from 56 to 283.
  label->setGeometry(x, y, kClientWidth - 2 * x, label->sizeHint().height());
  return label;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProgramName));
  setFont(DefaultFormFont());
  auto* version = Named(new QLabel(QStringLiteral("Version 1.1"), this),
                       QStringLiteral("VersionLabel"));
  version->move(144, 16);
  version->adjustSize();

  auto* panel = Placed(new QFrame(this), QStringLiteral("PicPanel"), 32, 41, 271, 309);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Placed(new Bevel(panel), QStringLiteral("Bevel1"), 4, 4, 263, 301);
  pic_image_ = Placed(new PictureBox(panel), QStringLiteral("PicImage"), 8, 7, 255, 295);
  pic_image_->SetAutoSize(true);
  pic_image_->SetCenter(true);
  pic_image_->SetTransparent(true);

  AddKindButton(this, ButtonKind::Ok, QStringLiteral("ExitBut"))->setGeometry(133, 359, 75, 25);
  Caption(this, "CaptionLabel1", "A care journal for keepers of Zelvo fish", 56, 400);
  Caption(this, "CaptionLabel2", "Happy fishkeeping!", 120, 416);

  directory_label_ = Named(new QLabel(this), QStringLiteral("DirectoryLabel"));
  // Plain text keeps a folder name that looks like markup from being taken as rich text.
  directory_label_->setTextFormat(Qt::PlainText);
  directory_label_->hide();
  PlaceCentred(this, kClientWidth, kClientHeight);
}

void TAboutForm::SetDirectory(const QString& directory) { directory_label_->setText(directory); }

QString TAboutForm::Directory() const { return directory_label_->text(); }

void TAboutForm::FormActivate() {
  pic_image_->LoadFromFile(Directory() + QStringLiteral("/pics/zelvotitle2.jpg"));
}

void TAboutForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; skipping them avoids reading the picture again. The guard keeps a failed load from
  // throwing through Qt's event delivery.
  if (!event->spontaneous()) RunGuarded(nullptr, [this] { FormActivate(); });
}
