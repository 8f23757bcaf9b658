#include "ui/report/text_wrap.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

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

}  // namespace
