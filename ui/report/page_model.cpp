/*
 * Merges placed items into a page and gives its texts back in reading order.
 */
#include "ui/report/page_model.h"

#include <algorithm>

void PageItems::Append(const PageItems& other, qreal dy) {
  // Taken by value, so other keeps its own positions.
  for (PlacedText text : other.texts) {
    text.position.ry() += dy;
    texts.push_back(std::move(text));
  }
  for (PlacedPicture picture : other.pictures) {
    picture.rect.translate(0, dy);
    pictures.push_back(std::move(picture));
  }
  for (PlacedLine line : other.lines) {
    line.y += dy;
    lines.push_back(line);
  }
}

QString PageItems::AllText() const {
  std::vector<const PlacedText*> order;
  for (const PlacedText& text : texts) order.push_back(&text);
  // Sorts pointers, so texts keeps its own order; heights compare exactly, so y 10 with x 200
  // precedes y 10.5 with x 0.
  std::stable_sort(order.begin(), order.end(), [](const PlacedText* a, const PlacedText* b) {
    if (a->position.y() != b->position.y()) return a->position.y() < b->position.y();
    return a->position.x() < b->position.x();
  });
  QStringList lines;
  for (const PlacedText* text : order) lines << text->text;
  return lines.join(QLatin1Char('\n'));
}
