/*
 * Splits SQL text into tokens one at a time, keeping only positions into its own copy of the text.
 * SetText must come first, since it rewinds every position; each NextToken call then skips blanks
 * and a comment, marks the token's start and picks a reader by its first character. The token's
 * text is cut out of the copy on request, so it describes the current token only until the next
 * call. Malformed quotes and comments raise the SQL error.
 */
#include "sql/parse/sql_lexer.h"

#include <algorithm>

#include "engine/text_utils.h"
#include "platform/win1252.h"
#include "sql/sql_error.h"

namespace {

// The unsigned cast keeps characters above 127 from comparing as negative. NUL is not a blank.
bool IsBlank(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}
bool IsLetter(char c) { return IsCharAlpha(c); }
bool IsDigit(char c) { return IsCharAlphaNumeric(c) && !IsCharAlpha(c); }
bool IsSymbolChar(char c) { return c == '_' || IsCharAlphaNumeric(c); }

std::string Cut(std::string s) {
  if (s.size() > MaxTokenText) s.resize(MaxTokenText);
  return s;
}

}  // namespace

void SqlLexer::SetText(std::string_view text) {
  // Without a NUL, find gives npos and min falls back to the full size.
  text_.assign(text.substr(0, std::min(text.size(), text.find('\0'))));
  position_ = previousPosition_ = tokenStart_ = stringEnd_ = expressionStart_ = 0;
  tokenKind_ = tkEnd;
}

void SqlLexer::SkipBlanks() {
  while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
}

void SqlLexer::SkipComment() {
  if (At(position_) != '/' || At(position_ + 1) != '*') return;
  const size_t end = text_.find("*/", position_ + 2);
  if (end == std::string::npos) {
    position_ = text_.size();
    RaiseSqlError("Missing ending comment slash and asterisk in SQL statement");
  }
  position_ = end + 2;
}

// Leaves position_ and stringEnd_ one past the closing quote. With doubling, 'a''b' at offset 0
// jumps from 2 to 4 over the pair, closes at 5 and ends at 6.
void SqlLexer::ReadQuoted(char close, bool doubling, const char* what) {
  size_t p = tokenStart_ + 1;
  for (;;) {
    if (p >= text_.size()) {
      // Left on the last character of the text.
      position_ = stringEnd_ = text_.size() - 1;
      tokenKind_ = tkString;
      RaiseSqlError(std::string("Missing ") + what + " after '" + text_.substr(tokenStart_ + 1) +
                    "' in SQL statement");
    }
    if (text_[p] == close) {
      if (doubling && At(p + 1) == close) {
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    ++p;
  }
  position_ = stringEnd_ = p;
  tokenKind_ = tkString;
}

void SqlLexer::ReadNumber() {
  size_t p = tokenStart_;
  while (IsDigit(At(p))) ++p;
  tokenKind_ = tkInteger;
  for (;;) {
    const char c = At(p);
    const char before = text_[p - 1];
    // A sign belongs to the number only right after an exponent letter: "1E+5" is one float, while
    // "1-2" stops at the minus and yields the integer 1.
    const bool sign = (c == '+' || c == '-') && (before == 'E' || before == 'e');
    if (!(IsDigit(c) || c == '.' || c == 'E' || c == 'e' || sign)) break;
    ++p;
    tokenKind_ = tkFloat;
  }
  position_ = p;
}

uint8_t SqlLexer::NextToken() {
  // Taken before blanks are skipped, so it is the end of the preceding token; GetExpressionText
  // relies on that.
  previousPosition_ = position_;
  SkipBlanks();
  SkipComment();
  SkipBlanks();
  tokenStart_ = position_;
  const char c = At(position_);
  if (position_ >= text_.size()) {
    tokenKind_ = tkEnd;
  } else if (IsLetter(c) || c == '_') {
    size_t p = position_ + 1;
    while (IsSymbolChar(At(p)) && p < text_.size()) ++p;
    position_ = p;
    tokenKind_ = tkSymbol;
  } else if (c == '\'') {
    ReadQuoted('\'', true, "single quote");
  } else if (c == '"') {
    ReadQuoted('"', true, "double quote");
  } else if (c == '[') {
    ReadQuoted(']', false, "right bracket");
  } else if (IsDigit(c)) {
    ReadNumber();
  } else {
    ++position_;
    // Any other character serves as its own token kind.
    tokenKind_ = static_cast<uint8_t>(c);
  }
  return tokenKind_;
}

std::string_view SqlLexer::RawToken() const {
  const size_t end = std::min(position_, text_.size());
  if (tokenKind_ == tkEnd || tokenStart_ >= end) return {};
  return std::string_view(text_).substr(tokenStart_, end - tokenStart_);
}

char SqlLexer::QuoteChar() const { return tokenKind_ == tkString ? text_[tokenStart_] : '\0'; }

std::string SqlLexer::FullTokenText() const {
  if (tokenKind_ != tkString) return std::string(RawToken());
  const char open = text_[tokenStart_];
  const size_t first = tokenStart_ + 1;
  // The fallback to first keeps last - first from wrapping below zero.
  const size_t last = stringEnd_ >= first + 1 ? stringEnd_ - 1 : first;  // the closing quote
  std::string_view inner = std::string_view(text_).substr(first, last - first);
  if (open == '[') return std::string(inner);
  std::string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // Skips the second quote of a pair, so a''b becomes a'b.
    if (inner[i] == open && i + 1 < inner.size() && inner[i + 1] == open) ++i;
  }
  return out;
}

std::string SqlLexer::TokenText() const { return Cut(FullTokenText()); }

bool SqlLexer::IsKeyword(std::string_view word) const {
  // Compares the uncut text, and quoted words never match.
  return tokenKind_ == tkSymbol && AnsiSameText(RawToken(), word);
}

bool SqlLexer::IsQuotedWord(std::string_view word) const {
  return tokenKind_ == tkString && AnsiSameText(FullTokenText(), word);
}

std::string SqlLexer::GetExpressionText() const {
  // Excludes the current token: with "a + b FROM" and FROM current, the end is 5, giving "a + b".
  const size_t end = std::min(previousPosition_, text_.size());
  const size_t length = end > expressionStart_ ? end - expressionStart_ : 0;
  if (length > MaxTokenText)
    RaiseSqlError("Source column expression exceeds maximum expression length of " +
                  std::to_string(MaxTokenText) + " characters");
  return RemoveLineBreaks(std::string_view(text_).substr(expressionStart_, length));
}
