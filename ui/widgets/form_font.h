// Fonts of the forms. Sizes are in pixels (QFont::setPixelSize), as the forms
// give them at 96 dpi. Windows families are drawn with the metric-compatible
// Liberation fonts (Times New Roman -> Liberation Serif, Arial and MS Sans
// Serif -> Liberation Sans, Courier New -> Liberation Mono).
#pragma once

#include <QFont>
#include <QString>

enum FontStyle : int { fsNone = 0, fsBold = 1, fsItalic = 2, fsUnderline = 4 };

// The family that draws a form's font family (other names stay as they are).
QString DrawnFamily(const QString& family);

// A font of family (as the form names it), pixel_size pixels high and the
// FontStyle bits of styles.
QFont FormFont(const QString& family, int pixel_size, int styles = fsNone);

// The forms' default font: MS Sans Serif, 11 pixels.
QFont DefaultFormFont();
