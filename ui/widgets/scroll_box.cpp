#include "ui/widgets/scroll_box.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

ScrollBox::ScrollBox(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  content_->setObjectName(QStringLiteral("Content"));
  content_->installEventFilter(this);
  setWidget(content_);  // the scroll area owns the content from here
  setWidgetResizable(false);
}

void ScrollBox::FitContent() {
  if (fitting_) return;
  fitting_ = true;
  int right = 0;
  int bottom = 0;
  for (QObject* object : content_->children()) {
    auto* control = qobject_cast<QWidget*>(object);
    if (control == nullptr || control->isHidden()) continue;
    right = std::max(right, control->geometry().right() + 1);
    bottom = std::max(bottom, control->geometry().bottom() + 1);
  }
  const QSize visible = viewport()->size();
  content_->resize(std::max(right, visible.width()), std::max(bottom, visible.height()));
  fitting_ = false;
}

bool ScrollBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (watched == content_) {
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
      }
      break;
    case QEvent::ChildRemoved:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched != content_) FitContent();
      if (event->type() == QEvent::ChildRemoved) FitContent();
      break;
    default:
      break;
  }
  return QScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  FitContent();
}
