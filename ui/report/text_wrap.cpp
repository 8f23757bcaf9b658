#include "ui/report/text_wrap.h"

#include <QFontMetricsF>
#include <QRegularExpression>

namespace {

// Cuts a word wider than width into pieces that fit (at least one character each).
void AppendCutWord(const QString& word, const QFontMetricsF& metrics, qreal width,
                   QStringList& lines) {
  QString piece;
  for (const QChar c : word) {
    if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
      lines << piece;
      piece.clear();
    }
    piece += c;
  }
  lines << piece;
}

// Breaks a paragraph before each word that would take its line past width,
// as measuring every candidate line would. A line's width is tracked as the
// sum of its measured pieces (a word with the blank before it), which can
// differ from the whole line's only by the kerning of a line's last letter
// with the blank: at most kerning per piece. Only a candidate that the sum
// cannot decide is measured whole.
void WrapParagraph(const QString& paragraph, const QFontMetricsF& metrics, qreal width,
                   QStringList& lines) {
  const qreal kerning = 0.15 * metrics.height();
  const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString line;
  qreal line_width = 0;  // the line's width, give or take slack
  qreal slack = 0;
  for (const QString& word : words) {
    if (!line.isEmpty()) {
      const qreal sum = line_width + metrics.horizontalAdvance(QLatin1Char(' ') + word);
      const qreal doubt = slack + kerning;
      if (sum + doubt <= width) {  // fits, whatever the kerning
        line += QLatin1Char(' ') + word;
        line_width = sum;
        slack = doubt;
        continue;
      }
      if (sum - doubt <= width) {  // too close to tell: measure the whole line
        const QString candidate = line + QLatin1Char(' ') + word;
        const qreal whole = metrics.horizontalAdvance(candidate);
        if (whole <= width) {
          line = candidate;
          line_width = whole;
          slack = 0;
          continue;
        }
      }
      lines << line;
      line.clear();
    }
    const qreal alone = metrics.horizontalAdvance(word);
    if (alone <= width) {
      line = word;
      line_width = alone;
      slack = 0;
    } else {
      AppendCutWord(word, metrics, width, lines);
      line = lines.takeLast();
      line_width = metrics.horizontalAdvance(line);
      slack = 0;
    }
  }
  lines << line;
}

}  // namespace

QStringList WrapText(const QString& text, const QFont& font, qreal width) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
  const QFontMetricsF metrics(font);
  QStringList lines;
  for (const QString& paragraph : text.split(kBreak)) {
    WrapParagraph(QString(paragraph).replace(QLatin1Char('\t'), QLatin1Char(' ')), metrics,
                  width, lines);
  }
  return lines;
}

QString SingleLine(const QString& text) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
  return QString(text).replace(kBreak, QStringLiteral(" "));
}
