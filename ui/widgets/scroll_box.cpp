/*
 * Keeps a content widget large enough for the controls on it. A filter on the content puts one on
 * each child added to it; when such a child is moved, resized, shown, hidden or removed, or the
 * box itself is resized, FitContent measures the children again. The filling control is sized
 * first, since its new geometry counts in the measuring.
 */
#include "ui/widgets/scroll_box.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>

#include <algorithm>

ScrollBox::ScrollBox(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  content_->setObjectName(QStringLiteral("Content"));
  content_->installEventFilter(this);
  setWidget(content_);  // the scroll area owns the content from here
  setWidgetResizable(false);
}

void ScrollBox::SetFillRest(QWidget* control, int least_height) {
  fill_ = control;
  fill_least_height_ = least_height;
  FitContent();
}

void ScrollBox::FillRest() {
  // Sized to the area a scroll bar would leave: no bar comes for the fill alone.
  const QSize visible = maximumViewportSize();
  const QRect at = fill_->geometry();
  const int margin = 6;
  // With 300 visible and the top at 100 the fill gets 194; a least height of 250 wins and, as 100
  // + 250 + 6 passes 300, calls for the bar.
  const int height = std::max(fill_least_height_, visible.height() - at.top() - margin);
  // Too high for the box: the vertical bar comes and takes its width.
  const int bar = at.top() + height + margin > visible.height() ? verticalScrollBar()->sizeHint().width() : 0;
  fill_->setGeometry(at.left(), at.top(), std::max(1, visible.width() - bar - 2 * at.left()), height);
}

void ScrollBox::FitContent() {
  // Sizing the fill can send events that come back here through eventFilter.
  if (fitting_) return;
  fitting_ = true;
  if (fill_ != nullptr) FillRest();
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
      // The content's own moves and resizes, as from scrolling, need no new fit.
      if (watched != content_) FitContent();
      if (event->type() == QEvent::ChildRemoved) FitContent();
      break;
    default:
      break;
  }
  // QScrollArea filters its widget too, to update the scroll bars when the content is resized.
  return QScrollArea::eventFilter(watched, event);
}

void ScrollBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  FitContent();
}
