/*
 * Checks single bytes and strings of Windows-1252 text for letter class, case mapping, ordering
 * and conversion to and from UTF-8. Fixed tables state the expected results, and loops over byte
 * values and generated words then check that the functions agree with each other. Two families are
 * kept apart: the Ansi functions know accented letters, while UpperCase, LowerCase, CompareText
 * and SameText change or match ASCII letters alone.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win1252.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on its size.
int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(Win1252, LetterTests) {
  // The flags are not redundant: 0xAA is a letter that is neither upper nor lower, and '0' is
  // alphanumeric without being a letter.
  const struct { unsigned char c; bool alpha, alnum, upper, lower; } cases[] = {
      {'a', true, true, false, true},     {'Z', true, true, true, false},
      {'0', false, true, false, false},   {'9', false, true, false, false},
      {'_', false, false, false, false},  {' ', false, false, false, false},
      {0xE9, true, true, false, true},    // e acute
      {0xC9, true, true, true, false},    // E acute
      {0x8A, true, true, true, false},    // S caron
      {0x9A, true, true, false, true},    // s caron
      {0x9F, true, true, true, false},    // Y diaeresis
      {0xDF, true, true, false, true},    // sharp s
      {0xB5, true, true, false, true},    // micro
      {0x83, true, true, false, true},    // f hook
      {0xAA, true, true, false, false},   // feminine ordinal
      {0xD7, false, false, false, false}, // multiplication sign
      {0xF7, false, false, false, false}, // division sign
      {0x80, false, false, false, false}, // euro
      {0xB2, false, false, false, false}, // superscript two
      {0xA0, false, false, false, false}, // no-break space
  };
  for (const auto& c : cases) {
    // Where char is signed, bytes from 0x80 up turn negative here, so the table also covers
    // negative arguments. The trace prints the byte as a number because the character itself may
    // not be readable.
    const char ch = static_cast<char>(c.c);
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(IsCharAlpha(ch), c.alpha);
    EXPECT_EQ(IsCharAlphaNumeric(ch), c.alnum);
    EXPECT_EQ(IsCharUpper(ch), c.upper);
    EXPECT_EQ(IsCharLower(ch), c.lower);
  }
}

TEST(Win1252, CaseMapping) {
  // Upper case first, lower case second. The distance between the two is not constant: 0xC9 to
  // 0xE9 is 0x20, 0x8A to 0x9A is 0x10 and 0x9F to 0xFF is 0x60, so adding a fixed offset would
  // not do.
  const unsigned char pairs[][2] = {{'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xC9, 0xE9},
                                    {0xD6, 0xF6}, {0xD8, 0xF8}, {0xDE, 0xFE}, {0x8A, 0x9A},
                                    {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
  for (const auto& p : pairs) {
    EXPECT_EQ(CharUpper1252(static_cast<char>(p[1])), static_cast<char>(p[0])) << int(p[1]);
    EXPECT_EQ(CharLower1252(static_cast<char>(p[0])), static_cast<char>(p[1])) << int(p[0]);
  }
  // These bytes must come back unchanged both ways. Sharp s, micro and f hook count as lower case
  // but have no capital in this code page, and the rest have no case at all.
  for (unsigned char c : {0xDF, 0xB5, 0x83, 0xD7, 0xF7, 0xAA, 0xBA, 0x80}) {
    EXPECT_EQ(CharUpper1252(static_cast<char>(c)), static_cast<char>(c)) << int(c);
    EXPECT_EQ(CharLower1252(static_cast<char>(c)), static_cast<char>(c)) << int(c);
  }
  // Mapping is consistent with the letter tests for every byte.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // Lower-case letters that map to themselves, such as 0xDF, are left out, because only a letter
    // with a capital can make the round trip.
    if (IsCharLower(c) && CharUpper1252(c) != c) {
      EXPECT_TRUE(IsCharUpper(CharUpper1252(c))) << b;
      EXPECT_EQ(CharLower1252(CharUpper1252(c)), c) << b;
    }
    if (!IsCharAlpha(c)) {
      EXPECT_EQ(CharUpper1252(c), c) << b;
      EXPECT_EQ(CharLower1252(c), c) << b;
    }
  }
  // The literals are split behind \xDF and \xE9 because a hex escape takes in as many hex digits
  // as follow, and the next letter 'e' or 'E' would be one.
  EXPECT_EQ(AnsiUpperCase("Stra\xDF" "e \xE9t\xE9"), "STRA\xDF" "E \xC9T\xC9");
  EXPECT_EQ(AnsiLowerCase("\xC4RGER"), "\xE4rger");
}

TEST(Win1252, CompareText) {
  // The sign is that of comparing a with b; each row is also run with its sides swapped. For
  // "\xE9" "a" against "eb" the base letters are "ea" and "eb", so the result is -1 although the
  // accent alone would put the first one later.
  const struct { const char* a; const char* b; int sign; } cases[] = {
      {"abc", "ABC", 0},
      {"Feld1", "FELD1", 0},
      {"\xE9t\xE9", "\xC9T\xC9", 0},
      {"", "", 0},
      {"a", "b", -1},
      {"B", "a", 1},
      {"ab", "abc", -1},
      {"e", "\xE9", -1},       // accent after the plain letter
      {"\xE9", "f", -1},       // but before the next letter
      {"\xE9" "a", "eb", -1},  // base letters decide before accents
      {"_", "a", -1},
      {"9", "a", -1},
      {"10", "9", -1},
      {"Stra\xDF" "e", "STRASE", 1},  // sharp s: an s with a mark, not "ss"
      {"\x8A", "\x9A", 0},
      {"z", "\xDE", -1},       // thorn after z
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(AnsiCompareText(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(AnsiCompareText(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
    EXPECT_EQ(AnsiSameText(c.a, c.b), c.sign == 0);
  }
  // Here case breaks a tie that letters leave open, lower before upper. "A" comes before "b" by
  // letter, while "Ab" and "aB" have equal letters and the first differing case decides, giving 1.
  const struct { const char* a; const char* b; int sign; } exact[] = {
      {"abc", "abc", 0}, {"a", "A", -1}, {"A", "b", -1}, {"a", "\xE1", -1},
      {"Ab", "aB", 1},   {"ab", "Ab", -1},
  };
  for (const auto& c : exact) {
    EXPECT_EQ(Sign(AnsiCompareStr(c.a, c.b)), c.sign) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(AnsiCompareStr(c.b, c.a)), -c.sign) << c.b << " / " << c.a;
  }
}

// Equal ignoring case exactly when the upper-case forms are equal, and a
// total order (sorting with it agrees with pairwise comparison).
TEST(Win1252, CompareIsAConsistentOrder) {
  // A fixed seed gives the same words on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  const std::string alphabet = "aAbBeE\xE9\xC9\xE8zZ\xDF\x8A\x9A_09 \xFF\x9F";
  std::vector<std::string> words;
  for (int i = 0; i < 400; ++i) {
    std::string w;
    // Lengths of 0 to 3 over a small alphabet make empty words, duplicates and shared prefixes
    // likely, which is where an ordering tends to go wrong.
    const int len = static_cast<int>(rng() % 4);
    for (int k = 0; k < len; ++k) w += alphabet[rng() % alphabet.size()];
    words.push_back(w);
  }
  // Adds each byte value as a word of its own. The count constructor is needed for the zero byte,
  // which would end a C string.
  for (int b = 0; b < 256; ++b) words.push_back(std::string(1, static_cast<char>(b)));
  for (const auto& a : words) {
    for (const auto& b : words) {
      const int t = AnsiCompareText(a, b);
      ASSERT_EQ(t == 0, AnsiUpperCase(a) == AnsiUpperCase(b)) << a << " / " << b;
      ASSERT_EQ(Sign(t), -Sign(AnsiCompareText(b, a)));
      const int s = AnsiCompareStr(a, b);
      ASSERT_EQ(s == 0, a == b);
      ASSERT_EQ(Sign(s), -Sign(AnsiCompareStr(b, a)));
    }
  }
  for (auto cmp : {&AnsiCompareText, &AnsiCompareStr}) {
    std::vector<std::string> sorted = words;
    std::sort(sorted.begin(), sorted.end(),
              [&](const std::string& x, const std::string& y) { return cmp(x, y) < 0; });
    // Comparing each word with all later ones, not just its neighbour, exposes an order that runs
    // in a circle, which the pairwise checks above cannot see.
    for (size_t i = 0; i < sorted.size(); ++i)
      for (size_t j = i + 1; j < sorted.size(); ++j)
        ASSERT_LE(cmp(sorted[i], sorted[j]), 0) << sorted[i] << " / " << sorted[j];
  }
}

TEST(Win1252, Utf8) {
  std::string all;
  // Includes the bytes Windows-1252 leaves unassigned, so none of them may collapse into '?' on
  // the round trip.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);

  const struct { const char* cp1252; const char* utf8; } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},                 // euro
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},
      {"\x8A\x9F", "\xC5\xA0\xC5\xB8"},
      {"\x81", "\xC2\x81"},                     // unassigned byte kept as C1
      {"\xFF", "\xC3\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Win1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToWin1252(c.utf8), c.cp1252);
  }
  // The number of question marks matters as much as their presence. Two valid characters without a
  // byte give two, "\xC0\xAF" gives one for each of its bytes, but the three bytes "\xE0\x80\xAF"
  // give one together. An ordinary letter behind a broken lead byte is kept, so "\xC3" "a" becomes
  // "?a".
  const struct { const char* utf8; const char* cp1252; } lossy[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},       // no Windows-1252 byte
      {"\xF0\x9F\x90\x9F!", "?!"},              // outside the BMP
      {"\xFF", "?"},                            // invalid byte
      {"\xC0\xAF", "??"},                       // overlong
      {"\xE0\x80\xAF", "?"},                    // overlong, three bytes
      {"\xED\xA0\x80", "?"},                    // surrogate
      {"a\xC3", "a?"},                          // truncated
      {"\xC3" "a", "?a"},                       // broken sequence
      {"\x80", "?"},                            // stray continuation
  };
  for (const auto& c : lossy) EXPECT_EQ(Utf8ToWin1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(Win1252, AsciiRulesForValues) {
  EXPECT_EQ(UpperCase("abc\xE9z"), "ABC\xE9Z");
  EXPECT_EQ(LowerCase("ABC\xC9Z"), "abc\xC9z");
  EXPECT_EQ(AsciiUpper('q'), 'Q');
  EXPECT_EQ(AsciiUpper('\xE9'), '\xE9');
  EXPECT_EQ(AsciiLower('Q'), 'q');
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  // AnsiCompareText calls these two equal; here they differ because bytes outside ASCII are not
  // folded. '_' against 'A' below also comes out the other way round than in the Ansi order.
  EXPECT_NE(CompareText("\xE9", "\xC9"), 0);
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_GT(CompareText("_", "A"), 0);  // ordinal after upper-casing: '_' (0x5F) > 'A'
  EXPECT_TRUE(SameText("Key", "KEY"));
}

}  // namespace
