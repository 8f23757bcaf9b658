/*
 * Lets the mouse resize the control docked next to a bar. A press finds the visible sibling that
 * is docked to the same side and touches the bar, and notes the mouse position and the sibling's
 * size. Each move sets a new size from those two and lays the parent out again, until the release
 * ends the drag. The sibling must be docked before the bar, so that it lies between the bar and
 * the parent's edge.
 */
#include "ui/widgets/splitter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

Splitter::Splitter(QWidget* parent, Align side, int thickness)
    : QWidget(parent), color_(palette().color(QPalette::Window)) {
  resize(thickness, thickness);
  setCursor(side == Align::Left || side == Align::Right ? Qt::SplitHCursor : Qt::SplitVCursor);
  SetAlign(this, side);
}

void Splitter::SetColor(const QColor& color) {
  color_ = color;
  update();
}

bool Splitter::Vertical() const {
  const Align side = AlignOf(this);
  return side == Align::Left || side == Align::Right;
}

QWidget* Splitter::FindResized() const {
  const Align side = AlignOf(this);
  const QRect bar = geometry();
  for (QObject* object : parentWidget()->children()) {
    auto* sibling = qobject_cast<QWidget*>(object);
    if (sibling == nullptr || sibling == this || sibling->isHidden() || AlignOf(sibling) != side) {
      continue;
    }
    const QRect r = sibling->geometry();
    // QRect::right() is the last column inside: a sibling over columns 0 to 99 touches a bar
    // starting at 100.
    const bool touches = (side == Align::Left && r.right() + 1 == bar.left()) ||
                         (side == Align::Right && r.left() == bar.right() + 1) ||
                         (side == Align::Top && r.bottom() + 1 == bar.top()) ||
                         (side == Align::Bottom && r.top() == bar.bottom() + 1);
    if (touches) return sibling;
  }
  return nullptr;
}

void Splitter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
}

void Splitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  resized_ = FindResized();
  if (resized_ == nullptr) return;
  // Global, since the bar itself moves under the mouse during the drag.
  const QPoint at = event->globalPosition().toPoint();
  start_position_ = Vertical() ? at.x() : at.y();
  start_size_ = Vertical() ? resized_->width() : resized_->height();
}

void Splitter::mouseMoveEvent(QMouseEvent* event) {
  if (resized_ == nullptr) return;
  const QPoint at = event->globalPosition().toPoint();
  int delta = (Vertical() ? at.x() : at.y()) - start_position_;
  const Align side = AlignOf(this);
  // At the right or bottom the control grows as the mouse moves left or up.
  if (side == Align::Right || side == Align::Bottom) delta = -delta;
  // The room the parent leaves to the resized control and what lies beyond.
  const QRect area = parentWidget()->contentsRect();
  const int total = Vertical() ? area.width() : area.height();
  // Leaves min_size_ beyond the bar: a total of 500, a bar of 4 and a minimum of 30 would give
  // 466. The outer max keeps the upper bound from falling below the lower, which std::clamp
  // requires.
  const int largest = std::max(min_size_, total - (Vertical() ? width() : height()) - min_size_);
  const int size = std::clamp(start_size_ + delta, min_size_, largest);
  if (Vertical()) {
    resized_->resize(size, resized_->height());
  } else {
    resized_->resize(resized_->width(), size);
  }
  Realign(parentWidget());
}

void Splitter::mouseReleaseEvent(QMouseEvent*) { resized_ = nullptr; }
