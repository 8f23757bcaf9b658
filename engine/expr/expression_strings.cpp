/*
 * Byte-wise text comparison and in-place case mapping, resting on two single-byte ASCII mappers;
 * comparison folds copies of the bytes, so its inputs stay unchanged.
 */
#include "engine/expr/expression_strings.h"

namespace {

unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

int CompareStrings(uint8_t, uint8_t, std::string_view s1, std::string_view s2, uint8_t length,
                   uint8_t caseInsensitive) {
  // Running to the longer text makes the padding below decide: 'ab' against 'abc' meets 0 against
  // 'c' at the third byte and gives -1.
  size_t n = length ? length : (s1.size() > s2.size() ? s1.size() : s2.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = i < s1.size() ? static_cast<unsigned char>(s1[i]) : 0;
    unsigned char b = i < s2.size() ? static_cast<unsigned char>(s2[i]) : 0;
    if (caseInsensitive) {
      a = AsciiUpper(a);
      b = AsciiUpper(b);
    }
    if (a != b) return a < b ? -1 : 1;
    // A 0 byte inside both texts also ends the comparison, and what follows it is ignored.
    if (a == 0) break;  // both ended
  }
  return 0;
}

void UpperCaseValue(uint8_t, uint8_t, char* text, size_t size) {
  // The size test must come first, so that a buffer filled without a 0 byte is not read past its
  // end.
  for (size_t i = 0; i < size && text[i]; ++i)
    text[i] = static_cast<char>(AsciiUpper(static_cast<unsigned char>(text[i])));
}

void LowerCaseValue(uint8_t, uint8_t, char* text, size_t size) {
  for (size_t i = 0; i < size && text[i]; ++i)
    text[i] = static_cast<char>(AsciiLower(static_cast<unsigned char>(text[i])));
}
