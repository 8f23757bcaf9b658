/*
 * Turns a filter text into the expression data that the engine takes as a filter. The work is done
 * in the constructor: NextToken cuts the text into tokens, and a recursive descent from ParseExpr
 * to ParseExpr5 builds a tree of nodes in filter_, which then writes the data. The levels share
 * one current token; each leaves it on the first token it did not use, which is how the next level
 * knows where to go on. Errors in the text are raised as database errors, so a constructed parser
 * holds a complete result.
 */
#include "components/filter/expr_parser.h"

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "components/filter/filter_messages.h"
#include "engine/expr/expression_node.h"
#include "platform/win1252.h"

namespace {

// Bytes 129 to 254 count as letters, so an é, 233 in Windows-1252, needs no brackets; 128 and 255
// do not count.
bool IsNameStart(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 129 && c <= 254);
}
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
// Signs and exponent letters are taken anywhere in a number, without a check of its form: 1-2 is
// one literal, not a subtraction.
bool IsNumberChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

}  // namespace

TExprParser::TExprParser(const TFilterFieldSource& Fields, const std::string& Text,
                         TFilterOptions Options)
    : filter_(Fields, Options), text_(Text) {
  NextToken();
  TExprNode* root = ParseExpr();
  // Text left over after a whole condition is an error, as in A = 1 B. An empty text fails
  // earlier, in ParseExpr5, so callers test for it first.
  if (token_ != etEnd) DatabaseError(dbconsts::SExprTermination);
  filterData_ = filter_.GetFilterData(root);
  dataSize_ = filter_.DataSize();
}

void TExprParser::NextToken() {
  tokenString_.clear();
  const size_t n = text_.size();
  // A zero byte is not skipped as a blank, so it reaches the error for invalid characters.
  while (position_ < n && text_[position_] != '\0' &&
         static_cast<unsigned char>(text_[position_]) <= 32)
    ++position_;
  tokenStart_ = position_;
  if (position_ >= n) {
    token_ = etEnd;
    return;
  }
  const unsigned char c = static_cast<unsigned char>(text_[position_]);
  if (IsNameStart(c)) {
    while (position_ < n && IsNameChar(static_cast<unsigned char>(text_[position_]))) ++position_;
    tokenString_ = text_.substr(tokenStart_, position_ - tokenStart_);
    token_ = etName;
    return;
  }
  if (c == '[') {
    // The name runs to the first closing bracket, with no way to escape one. Its own token kind
    // keeps it from being read as a word: [Null] is a field.
    const size_t close = text_.find(']', position_ + 1);
    if (close == std::string::npos) DatabaseError(dbconsts::SExprNameTerminator);
    tokenString_ = text_.substr(position_ + 1, close - position_ - 1);
    position_ = close + 1;
    token_ = etBracketName;
    return;
  }
  if (c == '\'') {
    ++position_;
    for (;;) {
      if (position_ >= n) DatabaseError(dbconsts::SExprStringTerminator);
      const char ch = text_[position_];
      if (ch == '\0') DatabaseErrorFmt(dbconsts::SExprInvalidChar, {"#0"});
      ++position_;
      if (ch == '\'') {
        // A doubled quote stands for one quote and does not end the literal: 'it''s' gives it's.
        if (position_ < n && text_[position_] == '\'') {
          tokenString_ += '\'';
          ++position_;
          continue;
        }
        break;
      }
      tokenString_ += ch;
    }
    token_ = etLiteral;
    return;
  }
  // A plus sign or a point cannot start a number, so .5 is refused where 0.5 is accepted.
  if ((c >= '0' && c <= '9') || c == '-') {
    while (position_ < n && IsNumberChar(static_cast<unsigned char>(text_[position_]))) ++position_;
    tokenString_ = text_.substr(tokenStart_, position_ - tokenStart_);
    token_ = etLiteral;
    return;
  }
  ++position_;
  // Looks one character ahead for the two-character operators; position_ moves past it only when
  // it belongs to the operator.
  const char next = position_ < n ? text_[position_] : '\0';
  switch (c) {
    case '(': token_ = etLParen; return;
    case ')': token_ = etRParen; return;
    case '=': token_ = etEQ; return;
    case '<':
      if (next == '=') {
        ++position_;
        token_ = etLE;
      } else if (next == '>') {
        ++position_;
        token_ = etNE;
      } else {
        token_ = etLT;
      }
      return;
    case '>':
      if (next == '=') {
        ++position_;
        token_ = etGE;
      } else {
        token_ = etGT;
      }
      return;
    default:
      if (c == 0) DatabaseErrorFmt(dbconsts::SExprInvalidChar, {"#0"});
      DatabaseErrorFmt(dbconsts::SExprInvalidChar, {std::string(1, static_cast<char>(c))});
  }
}

// Matches in any letter case, and just for names written without brackets.
bool TExprParser::TokenIsWord(const char* Word) const {
  return token_ == etName && SameText(tokenString_, Word);
}

// Quotes the source text and not tokenString_, so brackets and doubled quotes appear in the
// message as they were typed.
std::string TExprParser::TokenDescription() const {
  if (token_ == etEnd) return dbconsts::SExprNothing;
  std::string description(1, '\'');
  description.append(text_, tokenStart_, position_ - tokenStart_);
  description += '\'';
  return description;
}

// OR binds loosest: A = 1 OR B = 2 AND C = 3 joins A = 1 with the whole AND. Equal operators group
// from the left.
TExprNode* TExprParser::ParseExpr() {
  TExprNode* result = ParseExpr2();
  while (TokenIsWord("OR")) {
    NextToken();
    result = filter_.NewNode(enOperator, opOr, Variant(), result, ParseExpr2());
  }
  return result;
}

TExprNode* TExprParser::ParseExpr2() {
  TExprNode* result = ParseExpr3();
  while (TokenIsWord("AND")) {
    NextToken();
    result = filter_.NewNode(enOperator, opAnd, Variant(), result, ParseExpr3());
  }
  return result;
}

// NOT covers one comparison, so NOT A = 1 AND B = 2 negates just the first. A second NOT directly
// after it would be read as a field name and needs parentheses.
TExprNode* TExprParser::ParseExpr3() {
  if (TokenIsWord("NOT")) {
    NextToken();
    return filter_.NewNode(enOperator, opNot, Variant(), ParseExpr4(), nullptr);
  }
  return ParseExpr4();
}

// Takes at most one comparison: in A = B = C the second sign is left over and ends in an error. An
// operand without an operator is passed up as it is.
TExprNode* TExprParser::ParseExpr4() {
  TExprNode* result = ParseExpr5();
  uint32_t op;
  switch (token_) {
    case etEQ: op = opEqual; break;
    case etNE: op = opNotEqual; break;
    case etGE: op = opGreaterEqual; break;
    case etLE: op = opLessEqual; break;
    case etGT: op = opGreater; break;
    case etLT: op = opLess; break;
    default: return result;
  }
  NextToken();
  return filter_.NewNode(enOperator, op, Variant(), result, ParseExpr5());
}

TExprNode* TExprParser::ParseExpr5() {
  TExprNode* result = nullptr;
  switch (token_) {
    case etName:
      // These words are constants here; a field with such a name has to be written in brackets.
      if (TokenIsWord("NULL"))
        result = filter_.NewNode(enConst, 0, Variant::Null(), nullptr, nullptr);
      else if (TokenIsWord(dbconsts::STextTrue))
        result = filter_.NewNode(enConst, 0, Variant(int32_t{1}), nullptr, nullptr);
      else if (TokenIsWord(dbconsts::STextFalse))
        result = filter_.NewNode(enConst, 0, Variant(int32_t{0}), nullptr, nullptr);
      else
        result = filter_.NewNode(enField, 0, Variant(tokenString_), nullptr, nullptr);
      break;
    case etBracketName:
      result = filter_.NewNode(enField, 0, Variant(tokenString_), nullptr, nullptr);
      break;
    case etLiteral:
      result = filter_.NewNode(enConst, 0, Variant(tokenString_), nullptr, nullptr);
      break;
    case etLParen:
      // Parentheses are the one way back into ParseExpr, so this limit bounds the recursion. It
      // counts open levels: (A) AND (B) reaches 1, ((A)) reaches 2.
      if (++nesting_ > MaxExpressionDepth)
        DatabaseErrorFmt(filter_messages::SExprTooDeep, {MaxExpressionDepth});
      NextToken();
      result = ParseExpr();
      if (token_ != etRParen) DatabaseErrorFmt(dbconsts::SExprNoRParen, {TokenDescription()});
      --nesting_;
      break;
    default:
      DatabaseErrorFmt(dbconsts::SExprExpected, {TokenDescription()});
  }
  // Steps past the operand or its closing parenthesis, so the caller finds the following operator
  // in token_.
  NextToken();
  return result;
}
