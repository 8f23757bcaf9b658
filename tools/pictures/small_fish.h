// A small schooling fish (a tetra): a slim body with a bright side stripe,
// drawn length pixels long. Company for the long-finned fish in tank scenes.
#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

void PaintSmallFish(QPainter& painter, QPointF centre, double length, bool facing_left,
                    const QColor& stripe);
