// SqlLexer: cuts one statement text into tokens, one current token at a
// time, read on demand. It works on its own copy of the text and keeps only
// positions into it; token texts are built when a parser asks for them.
//
// Tokens: symbols (a letter or "_", then letters, digits and "_"), quoted
// tokens ('...', "..." or [...], a doubled quote standing for one quote
// character), integers, floats (digits with ".", exponent letters and a sign
// directly after an exponent letter; the decimal separator is always "."),
// and single punctuation characters whose kind is their own code. Bytes 1 to
// 32 are blanks; one /* ... */ comment is skipped before each token.
//
// Failures raise 11949 (RaiseEngineError) with the texts of the SQL engine.
// The lexer never reads past the end of its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint8_t tkEnd = 0;
inline constexpr uint8_t tkSymbol = 1;
inline constexpr uint8_t tkString = 2;
inline constexpr uint8_t tkInteger = 3;
inline constexpr uint8_t tkFloat = 4;

// Token texts and select-list expression texts are cut or refused beyond this.
inline constexpr size_t MaxTokenText = 255;

class SqlLexer {
 public:
  // Copies text up to its first zero byte and resets every position to its
  // start; the current token is tkEnd until NextToken is called.
  void SetText(std::string_view text);
  const std::string& Text() const { return text_; }

  // Reads the next token and returns its kind. At the end of the text every
  // call returns tkEnd.
  uint8_t NextToken();

  uint8_t TokenKind() const { return tokenKind_; }
  bool IsToken(uint8_t kind) const { return tokenKind_ == kind; }
  // The current token's text cut to 255 characters: a quoted token's
  // characters between its quotes (a doubled quote counting once), any
  // other token's characters as written; empty at the end.
  std::string TokenText() const;
  // The same without the cut.
  std::string FullTokenText() const;
  // The token as written, quotes included (numbers are converted from it).
  std::string_view RawToken() const;
  // The opening character of a quoted token (', " or [); 0 for other kinds.
  char QuoteChar() const;
  // A symbol (quoted token) whose text equals word ignoring case.
  bool IsKeyword(std::string_view word) const;
  bool IsQuotedWord(std::string_view word) const;

  // Marks the current token as the start of a select-list expression.
  void MarkExpressionStart() { expressionStart_ = tokenStart_; }
  // The text from the marked start to the end of the last token before the
  // current one, without line breaks. 11949 when longer than 255 characters.
  std::string GetExpressionText() const;

  size_t Position() const { return position_; }
  size_t PreviousPosition() const { return previousPosition_; }
  size_t TokenStart() const { return tokenStart_; }
  size_t StringEnd() const { return stringEnd_; }
  size_t ExpressionStart() const { return expressionStart_; }

 private:
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  void SkipBlanks();
  void SkipComment();
  void ReadQuoted(char close, bool doubling, const char* what);
  void ReadNumber();

  std::string text_;
  size_t position_ = 0;
  size_t previousPosition_ = 0;
  size_t tokenStart_ = 0;
  size_t stringEnd_ = 0;
  size_t expressionStart_ = 0;
  uint8_t tokenKind_ = tkEnd;
};
