// Bevel: a decorative sunken or raised box, frame or line. It takes no mouse
// input and paints nothing but its edges.
#pragma once

#include <QWidget>

class Bevel : public QWidget {
 public:
  enum class Shape { Box, Frame, TopLine, BottomLine, LeftLine, RightLine };
  enum class Style { Lowered, Raised };

  explicit Bevel(QWidget* parent, Shape shape = Shape::Box, Style style = Style::Lowered);

  void SetShape(Shape shape);
  void SetStyle(Style style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Shape shape_;
  Style style_;
};
