/*
 * Turns a form's font description into a QFont, replacing four Windows families by Liberation
 * fonts and passing other names through.
 */
#include "ui/widgets/form_font.h"

#include <array>
#include <utility>

QString DrawnFamily(const QString& family) {
  static const std::array<std::pair<const char*, const char*>, 4> kDrawnBy = {{
      {"Times New Roman", "Liberation Serif"},
      {"Arial", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"Courier New", "Liberation Mono"},
  }};
  for (const auto& [windows, drawn] : kDrawnBy) {
    if (family.compare(QLatin1String(windows), Qt::CaseInsensitive) == 0) {
      return QString::fromLatin1(drawn);
    }
  }
  return family;
}

QFont FormFont(const QString& family, int pixel_size, int styles) {
  QFont font(DrawnFamily(family));
  font.setPixelSize(pixel_size);
  // styles is a set of bits: 5 gives bold (1) and underline (4) without italic.
  font.setBold((styles & fsBold) != 0);
  font.setItalic((styles & fsItalic) != 0);
  font.setUnderline((styles & fsUnderline) != 0);
  return font;
}

QFont DefaultFormFont() { return FormFont(QStringLiteral("MS Sans Serif"), 11); }
