/*
 * Expands placeholders in one left-to-right pass, appending each value straight to the output, so
 * a '%' inside a value is never expanded.
 */
#include "classlib/format.h"

std::string Format(std::string_view text, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(text.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char spec = text[i + 1];
    if (spec == '%') {
      out += '%';
      ++i;
    } else if ((spec == 's' || spec == 'd') && next != args.end()) {
      out += next->Text();
      ++next;
      ++i;
    } else {
      // Just the '%' goes out; the next character gets its own turn.
      out += c;
    }
  }
  return out;
}
