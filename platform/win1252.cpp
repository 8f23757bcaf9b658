/*
 * Classifies, case-maps, compares and converts single-byte Windows-1252 text. The name functions
 * and the collation read one set of 256-entry tables, built on first use and constant afterwards,
 * so results do not depend on the system locale. The UTF-8 conversions work from kHigh instead,
 * and the value functions at the end change only ASCII letters.
 */
#include "platform/win1252.h"

#include <array>
#include <cstdint>

namespace {

// Unicode code points of bytes 0x80..0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 controls of the same value, so every byte survives
// a round trip through UTF-8.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Bits that combine: a letter with neither case bit, such as the ordinal indicators, is alphabetic
// but neither upper nor lower.
enum : uint8_t { kLower = 1, kUpper = 2, kLetter = 4, kDigit = 8 };

// Indexed by unsigned byte value. In upper and lower, a byte without a case partner maps to
// itself, so callers can map any byte without testing it first.
struct Tables {
  std::array<uint8_t, 256> kind{};
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> lower{};
  // Collation: primary weight (letters by base letter, accents ignored),
  // secondary weight (accent). Computed on the upper-case form.
  std::array<uint16_t, 256> primary{};
  std::array<uint8_t, 256> secondary{};
};

// Links the two bytes in both directions. The weights are not set here; the last loop of Build
// copies them across each pair.
void Pair(Tables& t, int up, int low) {
  t.kind[up] = kLetter | kUpper;
  t.kind[low] = kLetter | kLower;
  t.upper[low] = static_cast<uint8_t>(up);
  t.lower[up] = static_cast<uint8_t>(low);
}

// Fills the tables in an order that matters: identity mappings first, then the case pairs that
// override them, then the weights of the upper-case letters, and last the lower-case weights,
// which are looked up through the finished upper table.
Tables Build() {
  Tables t;
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = static_cast<uint8_t>(b);
    t.lower[b] = static_cast<uint8_t>(b);
  }
  for (int b = '0'; b <= '9'; ++b) t.kind[b] = kDigit;
  for (int b = 'A'; b <= 'Z'; ++b) Pair(t, b, b + 32);
  Pair(t, 0x8A, 0x9A);  // S caron
  Pair(t, 0x8C, 0x9C);  // OE
  Pair(t, 0x8E, 0x9E);  // Z caron
  Pair(t, 0x9F, 0xFF);  // Y diaeresis
  for (int b = 0xC0; b <= 0xDE; ++b)
    if (b != 0xD7) Pair(t, b, b + 32);  // not the multiplication sign
  // Letters without a case partner in the code page.
  for (int b : {0x83, 0xB5, 0xDF}) t.kind[b] = kLetter | kLower;  // f hook, micro, sharp s
  for (int b : {0xAA, 0xBA}) t.kind[b] = kLetter;                 // ordinal indicators

  // Primary weights: everything else by byte value, then digits, then letters.
  constexpr uint16_t kDigitBase = 0x100, kLetterBase = 0x200;
  for (int b = 0; b < 256; ++b) t.primary[b] = static_cast<uint16_t>(b);
  for (int b = '0'; b <= '9'; ++b) t.primary[b] = static_cast<uint16_t>(kDigitBase + b - '0');
  auto letter = [&](int b, char base, uint8_t accent) {
    // Letters lie two apart above all digits and other bytes: A is 0x200, C is 0x204 and Z is
    // 0x232. Accented forms share the primary weight of their base and differ only in the
    // secondary one.
    t.primary[b] = static_cast<uint16_t>(kLetterBase + (base - 'A') * 2);
    t.secondary[b] = accent;
  };
  for (int b = 'A'; b <= 'Z'; ++b) letter(b, static_cast<char>(b), 0);
  const struct { int byte; char base; uint8_t accent; } accented[] = {
      {0xC0, 'A', 1}, {0xC1, 'A', 2}, {0xC2, 'A', 3}, {0xC3, 'A', 4}, {0xC4, 'A', 5},
      {0xC5, 'A', 6}, {0xC6, 'A', 7}, {0xAA, 'A', 8}, {0xC7, 'C', 1}, {0xD0, 'D', 1},
      {0xC8, 'E', 1}, {0xC9, 'E', 2}, {0xCA, 'E', 3}, {0xCB, 'E', 4}, {0x83, 'F', 1},
      {0xCC, 'I', 1}, {0xCD, 'I', 2}, {0xCE, 'I', 3}, {0xCF, 'I', 4}, {0xD1, 'N', 1},
      {0xD2, 'O', 1}, {0xD3, 'O', 2}, {0xD4, 'O', 3}, {0xD5, 'O', 4}, {0xD6, 'O', 5},
      {0xD8, 'O', 6}, {0x8C, 'O', 7}, {0xBA, 'O', 8}, {0x8A, 'S', 1}, {0xDF, 'S', 2},
      {0xD9, 'U', 1}, {0xDA, 'U', 2}, {0xDB, 'U', 3}, {0xDC, 'U', 4}, {0xDD, 'Y', 1},
      {0x9F, 'Y', 2}, {0x8E, 'Z', 1},
  };
  for (const auto& a : accented) letter(a.byte, a.base, a.accent);
  // Letters with no Latin base sort after Z.
  t.primary[0xDE] = static_cast<uint16_t>(kLetterBase + 26 * 2);  // thorn
  t.primary[0xB5] = static_cast<uint16_t>(kLetterBase + 27 * 2);  // micro
  // Lower-case letters take the weights of their upper-case partner.
  for (int b = 0; b < 256; ++b) {
    // The f hook, micro and sharp s have no upper-case partner, map to themselves and so keep the
    // weights assigned above.
    if ((t.kind[b] & kLower) && t.upper[b] != b) {
      t.primary[b] = t.primary[t.upper[b]];
      t.secondary[b] = t.secondary[t.upper[b]];
    }
  }
  return t;
}

const Tables& T() {
  static const Tables tables = Build();
  return tables;
}

// Plain char may be signed; without this cast a byte such as 0xE9 could become a negative table
// index.
uint8_t U8(char c) { return static_cast<uint8_t>(c); }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Multi-level compare: base letters first, then accents, then (when asked)
// case with lower before upper, and the bytes as the last word so that only
// equal texts compare equal.
int Collate(std::string_view a, std::string_view b, bool caseSensitive) {
  const Tables& t = T();
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const int d = t.primary[U8(a[i])] - t.primary[U8(b[i])];
    if (d != 0) return Sign(d);
  }
  // Length outranks accents: an accented "é" sorts before "ea", because the base letters agree
  // over the common length and the first text is shorter.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    const int d = t.secondary[U8(a[i])] - t.secondary[U8(b[i])];
    if (d != 0) return Sign(d);
  }
  if (caseSensitive) {
    for (size_t i = 0; i < n; ++i) {
      const bool la = (t.kind[U8(a[i])] & kUpper) != 0;
      const bool lb = (t.kind[U8(b[i])] & kUpper) != 0;
      // The first position whose case differs decides, so "aB" sorts before "Ab".
      if (la != lb) return la ? 1 : -1;
    }
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return U8(a[i]) < U8(b[i]) ? -1 : 1;
    return 0;
  }
  // Makes the result 0 exactly when both texts have the same upper-case form.
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ua = t.upper[U8(a[i])], ub = t.upper[U8(b[i])];
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

// Three bytes suffice for every value in kHigh. The euro sign, 0x20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns the byte, or -1 when there is none. Values 0x80 to 0x9F must go through the table: 0x81
// is found there as itself, while 0x80 has no entry and gives -1.
int ToWin1252(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == cp) return 0x80 + k;
  return -1;
}

}  // namespace

bool IsCharAlpha(char c) { return (T().kind[U8(c)] & kLetter) != 0; }
bool IsCharAlphaNumeric(char c) { return (T().kind[U8(c)] & (kLetter | kDigit)) != 0; }
bool IsCharUpper(char c) { return (T().kind[U8(c)] & kUpper) != 0; }
bool IsCharLower(char c) { return (T().kind[U8(c)] & kLower) != 0; }
char CharUpper1252(char c) { return static_cast<char>(T().upper[U8(c)]); }
char CharLower1252(char c) { return static_cast<char>(T().lower[U8(c)]); }

std::string AnsiUpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = CharUpper1252(c);
  return r;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = CharLower1252(c);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) { return Collate(a, b, false); }
int AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b, true); }
// Case is ignored but accents count: "é" equals "É" and differs from "e".
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
// The case-sensitive collation ends in a byte comparison, so plain equality gives the same answer
// without the tables.
bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }

std::string Win1252ToUtf8(std::string_view s) {
  std::string out;
  // Only an estimate: characters from kHigh can take three bytes, and the string then grows as
  // needed.
  out.reserve(s.size() * 2);
  for (char c : s) {
    const uint8_t b = U8(c);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

std::string Utf8ToWin1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const uint8_t b = U8(s[i]);
    uint32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 could only encode values below 0x80;
      // those two fall through to the '?' branch.
      cp = b & 0x1Fu;
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0Fu;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07u;
      len = 4;
    } else {
      out += '?';  // stray continuation byte or invalid lead byte
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      const uint8_t cb = U8(s[i + k]);
      // The offending byte is not consumed and starts the next character: E2 82 41 gives "?A".
      if ((cb & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cb & 0x3Fu);
    }
    if (k < len) {  // truncated sequence: one '?' for the bytes read
      out += '?';
      i += k;
      continue;
    }
    i += len;
    // A complete but invalid sequence yields a single '?' for all its bytes, as ED A0 80 (the
    // surrogate 0xD800) does. Two-byte forms need no overlong test, since their lead byte already
    // ensures at least 0x80.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool invalid = overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF;
    const int w = invalid ? -1 : ToWin1252(cp);
    out += w < 0 ? '?' : static_cast<char>(w);
  }
  return out;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

// The first differing byte decides and length counts only after a common prefix. Because letters
// are compared in upper case, '_' (0x5F) sorts after all of them.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t ua = U8(AsciiUpper(a[i])), ub = U8(AsciiUpper(b[i]));
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
