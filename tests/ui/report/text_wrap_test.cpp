#include "ui/report/text_wrap.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <iterator>

#include "ui/report/band_content.h"

namespace {

TEST(WrapText, BreaksAtLineEndsAndBeforeWordsThatPassTheWidthKeepingEveryCharacter) {
  const QFont font = DrawnReportFont(ReportFont{});
  const qreal width = QFontMetricsF(font).horizontalAdvance("abcdefghij");
  struct Case {
    QString text;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"abcd efgh ijkl", {"abcd efgh", "ijkl"}},
      {"abcdefghijabcdefghijabc", {"abcdefghij", "abcdefghij", "abc"}},  // cut between letters
      {"ab  cd", {"ab cd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, font, width), c.lines) << c.text.toStdString();
  }
}

TEST(WrapText, GivesEveryCharacterItsOwnLineWhenTheWidthIsTiny) {
  const QStringList lines = WrapText("abc", DrawnReportFont(ReportFont{}), 1);
  EXPECT_EQ(lines, QStringList({"a", "b", "c"}));
}

// The lines of text when every candidate line is measured whole.
QStringList WrapByMeasuringEveryLine(const QString& text, const QFont& font, qreal width) {
  const QFontMetricsF metrics(font);
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (metrics.horizontalAdvance(candidate) <= width) {
      line = candidate;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    line = word;  // the texts below have no word wider than a line
  }
  lines << line;
  return lines;
}

TEST(WrapText, BreaksWhereMeasuringEveryCandidateLineWholeWouldBreak) {
  // Kerned pairs at the blanks ("AV", "To", "Ye", "W.", "L'"), long and
  // short words, in both of the report's faces, at every width from a few
  // words to a line of a listing.
  QString text;
  const char* const words[] = {"AVAST", "Tony", "Yes.", "WAVY", "L'Ami", "a", "Wandering", "7,", "fly",
                               "AT", "Vow", "y.", "TYPE", "ff", "LT", "\"Quoted\"", "on", "AYE"};
  for (int i = 0; i < 200; ++i) text += QString::fromLatin1(words[(i * 7 + i / 5) % std::size(words)]) + ' ';
  for (const bool bold : {false, true}) {
    const QFont font = DrawnReportFont(ReportFont{"Times New Roman", 13, bold});
    for (int width = 90; width <= 505; width += 3) {
      ASSERT_EQ(WrapText(text, font, width), WrapByMeasuringEveryLine(text, font, width))
          << "width " << width << (bold ? " bold" : "");
    }
  }
}

}  // namespace
