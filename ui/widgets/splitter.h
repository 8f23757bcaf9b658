// Splitter: a bar docked beside another docked control; dragging it resizes
// that control (the one docked on the same side just before the bar) and the
// parent lays its docked controls out again.
#pragma once

#include <QColor>
#include <QWidget>

#include "ui/widgets/align.h"

class Splitter : public QWidget {
 public:
  // Docks the bar at side (Left, Right, Top or Bottom), thickness pixels
  // thick. Requires: parent is not null.
  Splitter(QWidget* parent, Align side, int thickness = 3);

  void SetColor(const QColor& color);
  // The smallest size the resized control and the room beyond it may have.
  void SetMinSize(int pixels) { min_size_ = pixels; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool Vertical() const;  // a bar between left and right neighbours
  QWidget* FindResized() const;

  QColor color_;
  int min_size_ = 30;
  QWidget* resized_ = nullptr;  // the control being resized; a sibling, alive while dragging
  int start_size_ = 0;
  int start_position_ = 0;
};
