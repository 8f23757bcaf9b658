// Parts shared by the link icons: the tile behind an icon, a globe, a box,
// a closed book and a chain link.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// A light tile filling area with a soft shadow under where an object stands
// (shadow_centre, shadow_width wide).
void PaintIconTile(QPainter& painter, const QRectF& area, QPointF shadow_centre,
                   double shadow_width);
// A globe with meridians, parallels and continents.
void PaintGlobe(QPainter& painter, QPointF centre, double radius);
// A box seen from above at an angle: front face width x height, its top and
// right side depth deep. front_bottom_left is the front face's bottom-left.
void PaintBox(QPainter& painter, QPointF front_bottom_left, double width, double height,
              double depth, const QColor& colour);
// A closed book seen from the front: cover rect, spine on the left, the pages'
// edge on the right and bottom.
void PaintClosedBook(QPainter& painter, const QRectF& cover, const QColor& colour);
// A metal chain link: a rounded ring of length x thickness, turned by angle
// degrees about centre.
void PaintChainLink(QPainter& painter, QPointF centre, double length, double thickness,
                    double angle);
