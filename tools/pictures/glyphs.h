// The glyphs of the main window's speed buttons, 24 x 24 pixels on a
// transparent ground: "notebook", "calendar", "camera", "globe", "palette",
// "food_tin", "fish_face", "cross" and "book".
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

inline constexpr int kGlyphSize = 24;

QStringList GlyphNames();
// Requires: name is one of GlyphNames().
QImage DrawGlyph(const QString& name);
