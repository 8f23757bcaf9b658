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

void WrapParagraph(const QString& paragraph, const QFontMetricsF& metrics, qreal width,
                   QStringList& lines) {
  const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QString line;
  for (const QString& word : words) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (metrics.horizontalAdvance(candidate) <= width) {
      line = candidate;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    line.clear();
    if (metrics.horizontalAdvance(word) <= width) {
      line = word;
    } else {
      AppendCutWord(word, metrics, width, lines);
      line = lines.takeLast();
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
