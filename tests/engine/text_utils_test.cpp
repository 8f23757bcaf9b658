/*
 * Checks the LIKE matcher and the short text and file-name helpers against tables of expected
 * results. The matcher is tested three ways: picked cases, random pairs compared with a simple
 * reference matcher kept here, and long texts where trying each split in turn would take far too
 * long. The helper tests call the functions while the table is being built and compare afterwards,
 * so a mismatch shows the two strings but not the call.
 */
#include "engine/text_utils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(TextUtils, LikeMatchesWholeText) {
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  };
  // A % takes a run of characters, also an empty one, and _ takes exactly one; in the text itself
  // % is an ordinary character. Case counts. The last row holds single bytes above 127, so _
  // consumes one byte.
  const Case cases[] = {
      {"abc", "abc", true},   {"abc", "a%", true},   {"abc", "%c", true},     {"abc", "a_c", true},
      {"abc", "_b_", true},   {"abc", "%b%", true},  {"abc", "%", true},      {"abc", "ab", false},
      {"abc", "abcd", false}, {"abc", "a__d", false}, {"abc", "b%", false},   {"abc", "%d", false},
      {"", "%", true},        {"", "_", false},      {"", "", true},          {"abc", "", false},
      {"abc", "ABC", false},  {"a%c", "a%c", true},  {"aXbXc", "%X%c", true}, {"abcabd", "%ab_", true},
      {"mississippi", "m%iss%ppi", true},            {"mississippi", "m%iss%ppx", false},
      {"ab", "%%%b", true},   {"ab", "_%_", true},   {"a", "_%_", false},     {"\xE9t\xE9", "_t%", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchLikePattern(c.text, c.pattern), c.match) << c.text << " LIKE " << c.pattern;
}

// Plain dynamic programming over (text prefix, pattern prefix).
bool LikeReference(const std::string& text, const std::string& pattern) {
  // m[i][j] tells whether the first i characters of the text match the first j of the pattern; row
  // and column 0 stand for empty prefixes.
  std::vector<std::vector<bool>> m(text.size() + 1, std::vector<bool>(pattern.size() + 1));
  m[0][0] = true;
  // An empty text matches only while the pattern so far is all %: "%%" does, "%a" does not.
  for (size_t j = 1; j <= pattern.size(); ++j) m[0][j] = m[0][j - 1] && pattern[j - 1] == '%';
  for (size_t i = 1; i <= text.size(); ++i)
    for (size_t j = 1; j <= pattern.size(); ++j) {
      const char p = pattern[j - 1];
      // A % either matches nothing, m[i][j - 1], or takes one more character and stays available,
      // m[i - 1][j].
      m[i][j] = p == '%' ? (m[i][j - 1] || m[i - 1][j]) : (m[i - 1][j - 1] && (p == '_' || p == text[i - 1]));
    }
  return m[text.size()][pattern.size()];
}

TEST(TextUtils, LikeAgreesWithReferenceOnRandomCases) {
  // The fixed seed makes a failing pair come up again on the next run.
  std::mt19937 rng(42);
  auto make = [&](const char* alphabet, int alphabetSize) {
    // Lengths run from 0 to 8, so empty texts and empty patterns occur too.
    std::string s(rng() % 9, ' ');
    for (char& ch : s) ch = alphabet[rng() % alphabetSize];
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string text = make("ab", 2), pattern = make("ab%_", 4);
    ASSERT_EQ(MatchLikePattern(text, pattern), LikeReference(text, pattern)) << text << " LIKE " << pattern;
  }
}

TEST(TextUtils, LikeDoesNotBacktrackExponentially) {
  const std::string text(20000, 'a');
  // With no b in the text the match must fail, which would drive a backtracking matcher through
  // the placements of eight % over 20,000 characters.
  EXPECT_FALSE(MatchLikePattern(text, "%a%a%a%a%a%a%a%b"));
  EXPECT_TRUE(MatchLikePattern(text + "b", "%a%a%a%a%a%a%a%b"));
  EXPECT_FALSE(MatchLikePattern(text, "%_%_%_%_%_%_%_%_%b%"));
}

TEST(TextUtils, ShortTextHelpers) {
  const std::string long300(300, 'x');
  struct Case {
    std::string got, expected;
  };
  // Results stop at 255 characters: padding "ab" to 400 adds 253 dots, and TrimChar shortens a
  // text of 300 even with nothing to trim. Padding to a smaller width leaves the text whole.
  const Case cases[] = {
      {PadLeft("7", 3, '0'), "007"},
      {PadLeft("1234", 3, '0'), "1234"},
      {PadRight("ab", 4, '.'), "ab.."},
      {PadRight("ab", 400, '.'), "ab" + std::string(253, '.')},
      {ReplicateText("ab", 3), "ababab"},
      {ReplicateText("abc", 100).substr(0, 6), "abcabc"},
      {ReplicateText("ab", -1), ""},
      {LeftChars("abcdef", 2), "ab"},
      {LeftChars("ab", 5), "ab"},
      {RightChars("abcdef", 2), "ef"},
      {RightChars("abc", 10), "abc"},
      {TrimChar("  a b  ", ' '), "a b"},
      {TrimCharLeft("xxaxx", 'x'), "axx"},
      {TrimCharRight("xxaxx", 'x'), "xxa"},
      {TrimChar("xxxx", 'x'), ""},
      {RemoveLineBreaks("a\r\nb\nc\r"), "abc"},
      {TrimChar(long300, 'y'), std::string(255, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(ReplicateText("abc", 100).size(), 255u);
  // Positions count from 1, so the "ab" at index 3 gives 4, and 0 means not found.
  EXPECT_EQ(LastPos("ab", "abcab"), 4);
  EXPECT_EQ(LastPos("x", "abc"), 0);
  EXPECT_EQ(LastPos("", "abc"), 0);
  EXPECT_EQ(CountChar('a', "banana"), 3);
  // The low word comes first: 1 * 65536 + 2 = 65538.
  EXPECT_EQ(MakeLong(2, 1), 65538u);
  EXPECT_EQ(MakeLong(0xFFFF, 0xFFFF), 0xFFFFFFFFu);
}

TEST(TextUtils, FileNames) {
  struct Case {
    std::string got, expected;
  };
  // At 316 characters this path is over 255, yet RemoveFileExt must keep all but the extension.
  const std::string longPath = "/data/" + std::string(300, 'd') + "/type1.dat";
  // A dot in a folder name starts no extension. AddBackslash trims spaces and appends a slash
  // unless a separator of either kind ends the path; a blank path stays empty.
  const Case cases[] = {
      {RemoveFileExt("table.dat"), "table"},
      {RemoveFileExt("C:\\my.dir\\table"), "C:\\my.dir\\table"},
      {RemoveFileExt("/my.dir/table"), "/my.dir/table"},
      {RemoveFileExt("/my.dir/table.x.dat"), "/my.dir/table.x"},
      {RemoveFileExt(longPath), longPath.substr(0, longPath.size() - 4)},
      {AddBackslash("  /work/data  "), "/work/data/"},
      {AddBackslash("data\\"), "data\\"},
      {AddBackslash("/work/"), "/work/"},
      {AddBackslash("   "), ""},
      {AddBackslash(""), ""},
      {ExtractTableName("C:\\data\\type1.dat"), "type1"},
      {ExtractTableName("/work/data.old/type1.DAT"), "type1"},
      {ExtractTableName("D:type2"), "type2"},
      {ExtractTableName("type3"), "type3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_FALSE(HasPath("type1.dat"));
  EXPECT_TRUE(HasPath("data\\type1.dat"));
  EXPECT_TRUE(HasPath("data/type1.dat"));
  EXPECT_TRUE(HasPath("C:type1.dat"));
  // An empty name counts as having a path.
  EXPECT_TRUE(HasPath(""));
}

}  // namespace
