// A long-finned aquarium fish, drawn in the colours of its kind. The fish is
// drawn in its own units: the body runs from x -40 (the tail's base) to x 53
// (the snout), the fins reach out to about x -95 and y -50 .. 55.
#pragma once

#include <QPointF>

#include "tools/pictures/fish_colours.h"

class QPainter;

struct FishPose {
  QPointF centre;            // where the middle of the body goes, in pixels
  double scale = 1;          // pixels per unit
  double angle = 0;          // degrees; positive turns the head down
  bool facing_left = false;
  double tail_length = 50;   // units behind the tail's base
  double tail_spread = 44;   // half the height of the tail's edge
  double dorsal_height = 30;
  double anal_depth = 38;
  double wave = 0;           // phase of the ripple along the fins' edges
  double ripple = 1;         // strength of that ripple
};

void PaintFish(QPainter& painter, const FishPose& pose, const FishColours& colours);
