/*
 * Builds a sunken panel filled by a bold label and docks it at the top of its parent; the caption
 * is kept only in the label.
 */
#include "ui/widgets/header_strip.h"

#include <QLabel>

#include "ui/widgets/align.h"

HeaderStrip::HeaderStrip(const QString& caption, QWidget* parent, int height)
    : QFrame(parent), heading_(new QLabel(caption, this)) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  heading_->setObjectName(QStringLiteral("Heading"));
  heading_->setTextFormat(Qt::PlainText);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  heading_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  heading_->setIndent(6);
  // Set before docking, which keeps a Top control's height and replaces its width.
  resize(width(), height);
  SetAlign(heading_, Align::Client);
  SetAlign(this, Align::Top);
}

void HeaderStrip::SetCaption(const QString& caption) { heading_->setText(caption); }

QString HeaderStrip::Caption() const { return heading_->text(); }
