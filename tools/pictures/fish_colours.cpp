/*
 * Finds a fish's four colours by a short name in a fixed table.
 */
#include "tools/pictures/fish_colours.h"

#include <array>
#include <stdexcept>

namespace {

struct NamedColours {
  const char* name;
  QRgb body, fins, sheen, shadow;
};

// The values are 0xRRGGBB in the order of the struct's fields: body, fins, sheen, shadow.
constexpr std::array<NamedColours, 9> kColours = {{
    {"lav", 0xB9A2E6, 0xA184DC, 0xEDE3FF, 0x6E55A8},
    {"pas", 0x9CC6F2, 0x7FB1EA, 0xE6F3FF, 0x4F7FB8},
    {"pag", 0xA8DDA0, 0x86CC88, 0xEBFFE6, 0x4F9457},
    {"pink", 0xF5A3C7, 0xEE84B3, 0xFFE6F2, 0xB5527F},
    {"purple", 0x7D3CB0, 0x6A2A9C, 0xC79BEA, 0x3E1461},
    {"red", 0xD8262B, 0xC0181E, 0xFF9A8A, 0x70090C},
    {"royal", 0x2A4DD6, 0x1B38B8, 0x8FB0FF, 0x0F1F6E},
    {"steel", 0x6F8FB7, 0x5A7AA3, 0xD3E1F2, 0x34496A},
    {"teal", 0x1C9E9A, 0x138682, 0x9FF0E8, 0x0A4F4C},
}};

}  // namespace

// The match is exact, including case, and an unknown name throws. QColor ignores the alpha bits of
// a QRgb, so the table's values come out opaque.
FishColours ColoursNamed(const QString& name) {
  for (const NamedColours& c : kColours) {
    if (name == QLatin1String(c.name)) {
      return {QColor(c.body), QColor(c.fins), QColor(c.sheen), QColor(c.shadow)};
    }
  }
  throw std::invalid_argument("no fish colour named " + name.toStdString());
}
