// Pictures chosen by name from a table of painting functions, and the
// two-colour gradients most parts of the art are filled with.
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPointF>
#include <QSize>
#include <QString>
#include <span>

class QPainter;

struct NamedPainting {
  const char* name;
  void (*paint)(QPainter&);
};

// The picture of the table's entry named name: size pixels of format (a
// format with alpha starts transparent), painted antialiased.
// Throws std::invalid_argument when no entry has that name.
QImage PaintNamed(std::span<const NamedPainting> table, const QString& name, QSize size,
                  QImage::Format format);

// A gradient from colour a at from to colour b at to.
QLinearGradient TwoTone(QPointF from, QPointF to, const QColor& a, const QColor& b);
