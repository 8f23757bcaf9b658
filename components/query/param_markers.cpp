/*
 * Replaces named markers in an SQL text in one pass from left to right, editing the string in
 * place and appending parameters as it meets them. The literal flag carries over from names to the
 * text after them, and end shrinks with each erase.
 */
#include "components/query/param_markers.h"

#include "components/params/varnel_params.h"

namespace {

bool IsLiteral(char c) { return c == '"' || c == '\''; }

bool NameDelimiter(char c) {
  return c == ' ' || c == ',' || c == ';' || c == ')' || c == '\r' || c == '\n';
}

void StripChar(std::string& s, char quote) {
  if (!s.empty() && s.front() == quote) s.erase(0, 1);
  // Emptiness is tested again because a lone quote is already gone after the first step.
  if (!s.empty() && s.back() == quote) s.pop_back();
}

}  // namespace

std::string StripLiterals(const std::string& Name) {
  std::string s = Name;
  StripChar(s, '\'');
  StripChar(s, '"');
  return s;
}

void CreateParams(TVarnelParams* List, std::string& Text) {
  bool literal = false;
  // The text ends at its first zero character, as the engine reads it.
  size_t end = Text.find('\0');
  if (end == std::string::npos) end = Text.size();
  size_t pos = 0;
  while (pos < end) {
    const char c = Text[pos];
    const bool doubled = pos + 1 < end && Text[pos + 1] == ':';
    if (c == ':' && !literal && !doubled) {
      bool embedded = false;
      size_t cur = pos + 1;
      // Inside quotes a delimiter belongs to the name, so :"my col" yields my col.
      while (cur < end && (literal || !NameDelimiter(Text[cur]))) {
        if (IsLiteral(Text[cur])) {
          literal = !literal;
          if (cur == pos + 1) embedded = true;
        }
        ++cur;
      }
      const std::string raw = Text.substr(pos + 1, cur - pos - 1);
      const std::string name = embedded ? StripLiterals(raw) : raw;
      if (List != nullptr) List->CreateParam(ftUnknown, name, ptUnknown);
      Text[pos] = '?';
      Text.erase(pos + 1, cur - pos - 1);
      // For "a = :Val", pos is 4 and cur 8: three characters go, and end drops from 8 to 5.
      end -= cur - pos - 1;
      ++pos;
    } else if (c == ':' && !literal) {
      Text.erase(pos, 1);  // "::" stands for one ':'
      --end;
      // Steps over the remaining ':' so that it is not taken for a marker.
      ++pos;
    } else {
      if (IsLiteral(c)) literal = !literal;
      ++pos;
    }
  }
}
