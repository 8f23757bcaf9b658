/*
 * Implements the short-text, file-name and LIKE helpers as stateless functions that take views and
 * return new strings or plain values. The short-text group keeps its results within MaxShortText,
 * mostly through Short, and reads its signed counts through Count, which turns a negative into 0.
 * The file-name group skips that cut; there ExtractTableName builds on RemoveFileExt and
 * AddBackslash on TrimPath.
 */
#include "engine/text_utils.h"

#include <algorithm>

namespace {

std::string Short(std::string text) {
  if (text.size() > MaxShortText) text.resize(MaxShortText);
  return text;
}

size_t Count(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string PadLeft(std::string_view text, int length, char c) {
  // Capping the target as well keeps the padded result within the limit: a length of 300 pads only
  // to 255.
  const size_t want = std::min(Count(length), MaxShortText);
  if (text.size() >= want) return Short(std::string(text));
  return std::string(want - text.size(), c) + std::string(text);
}

std::string PadRight(std::string_view text, int length, char c) {
  const size_t want = std::min(Count(length), MaxShortText);
  if (text.size() >= want) return Short(std::string(text));
  return std::string(text) + std::string(want - text.size(), c);
}

std::string ReplicateText(std::string_view text, int count) {
  std::string out;
  // The size test ends the loop once the limit is reached, so a huge count costs no extra memory:
  // "ab" 200 times stops at 256 characters and is then cut to 255.
  for (size_t i = 0; i < Count(count) && out.size() < MaxShortText && !text.empty(); ++i) out += text;
  return Short(std::move(out));
}

std::string LeftChars(std::string_view text, int count) {
  return Short(std::string(text.substr(0, Count(count))));
}

std::string RightChars(std::string_view text, int count) {
  // Without the minimum, size minus n would wrap for a large count and substr would throw.
  const size_t n = std::min(Count(count), text.size());
  return Short(std::string(text.substr(text.size() - n)));
}

int LastPos(std::string_view part, std::string_view text) {
  if (part.empty()) return 0;
  const size_t at = text.rfind(part);
  return at == std::string_view::npos ? 0 : static_cast<int>(at + 1);
}

std::string TrimCharRight(std::string_view text, char c) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == c) --end;
  return Short(std::string(text.substr(0, end)));
}

std::string TrimCharLeft(std::string_view text, char c) {
  size_t begin = 0;
  while (begin < text.size() && text[begin] == c) ++begin;
  return Short(std::string(text.substr(begin)));
}

std::string TrimChar(std::string_view text, char c) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == c) ++begin;
  while (end > begin && text[end - 1] == c) --end;
  return Short(std::string(text.substr(begin, end - begin)));
}

int CountChar(char c, std::string_view text) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

std::string RemoveLineBreaks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return Short(std::move(out));
}

std::string RemoveFileExt(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::string(name);
  const auto sep = std::find_if(name.rbegin(), name.rend(), IsSeparator);
  const size_t afterSep = static_cast<size_t>(name.rend() - sep);  // 0 when none
  // A dot before the last separator belongs to a folder: in "a.b/c" the dot is at 1 and afterSep
  // is 4, so the name stays whole.
  if (dot < afterSep) return std::string(name);
  return std::string(name.substr(0, dot));
}

std::string TrimPath(std::string_view path) {
  size_t begin = 0, end = path.size();
  while (begin < end && path[begin] == ' ') ++begin;
  while (end > begin && path[end - 1] == ' ') --end;
  return std::string(path.substr(begin, end - begin));
}

std::string AddBackslash(std::string_view path) {
  std::string out = TrimPath(path);
  if (!out.empty() && !IsSeparator(out.back())) out += '/';
  return out;
}

bool HasPath(std::string_view name) {
  return name.empty() || std::any_of(name.begin(), name.end(), [](char c) { return c == ':' || IsSeparator(c); });
}

std::string ExtractTableName(std::string_view name) {
  const auto last = std::find_if(name.rbegin(), name.rend(), [](char c) { return c == ':' || IsSeparator(c); });
  // "C:\data\orders.dat" gives "orders"; a name that ends in a separator gives an empty string.
  return RemoveFileExt(name.substr(static_cast<size_t>(name.rend() - last)));
}

bool MatchLikePattern(std::string_view text, std::string_view pattern) {
  // Greedy scan; on a mismatch only the latest "%" is retried one character
  // further on, which is enough since an earlier "%" could only absorb more.
  constexpr size_t none = std::string_view::npos;
  size_t t = 0, p = 0, star = none, starText = 0;
  while (t < text.size()) {
    // The wildcard is tested before the literal comparison, so a "%" in the text cannot use it up
    // as an ordinary character.
    if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      starText = t;
    } else if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != none) {
      // For "abcbd" against "a%bd" the "%" first absorbs nothing, then "b", then "bc", after which
      // "bd" matches the rest.
      p = star + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}
