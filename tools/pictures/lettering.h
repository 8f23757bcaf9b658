// Ornate lettering for the title art: text as outlines, filled with a
// gradient, edged and shadowed.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;

struct LetteringStyle {
  QFont font;
  QColor top;      // fill at the top of the letters
  QColor bottom;   // fill at the bottom
  QColor edge;     // outline
  double edge_width = 1;
  QColor shadow;   // drop shadow (transparent for none)
};

// Draws text centred on centre_x with its baseline at baseline.
void PaintLettering(QPainter& painter, const QString& text, double centre_x, double baseline,
                    const LetteringStyle& style);
