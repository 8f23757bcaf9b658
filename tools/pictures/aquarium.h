// The inside of an aquarium: water with light from above, sand and pebbles,
// swaying plants, rising bubbles. The random source decides the details.
#pragma once

#include <QRectF>

class QPainter;
class SeededRandom;

// Water, light rays, sand, pebbles and the plants behind the fish.
void PaintAquariumBack(QPainter& painter, const QRectF& area, SeededRandom& random);
// Bubbles and a plant or two in front of the fish.
void PaintAquariumFront(QPainter& painter, const QRectF& area, SeededRandom& random);

// One blade-leaved plant rooted at base, height tall, leaning by sway.
void PaintGrassPlant(QPainter& painter, QPointF base, double height, double sway, int blades,
                     SeededRandom& random);
// One broad-leaved plant rooted at base.
void PaintSwordPlant(QPainter& painter, QPointF base, double height, SeededRandom& random);
// Bubbles in a column rising from base up to top.
void PaintBubbleColumn(QPainter& painter, QPointF base, double top, SeededRandom& random);
