// Breaking a text into the lines a growing report text prints.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The lines of text at width pixels in font: a new line at every CR LF (or
// lone CR or LF), else before the word that would pass width; a word wider
// than width alone is cut between characters. Every character but the line
// breaks and the blanks at a break is kept, in order. An empty text is one
// empty line.
QStringList WrapText(const QString& text, const QFont& font, qreal width);

// The text as one line: line breaks become blanks.
QString SingleLine(const QString& text);
