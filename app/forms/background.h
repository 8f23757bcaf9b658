// Solid backgrounds of the forms' panels.
#pragma once

#include <QColor>

class QWidget;

// The forms' silver (button face) colour.
QColor Silver();

// Fills widget's background with colour.
void PaintBackground(QWidget* widget, const QColor& colour);
