// The colours of the fish, by the colour names of the picture files.
#pragma once

#include <QColor>
#include <QString>

struct FishColours {
  QColor body;    // the body's main colour
  QColor fins;    // the fins
  QColor sheen;   // the light edge of fins and scales
  QColor shadow;  // the dark side of the body
};

// "lav", "pas", "pag", "pink", "purple", "red", "royal", "steel", "teal".
// Requires: name is one of them.
FishColours ColoursNamed(const QString& name);
