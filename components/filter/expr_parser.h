// TExprParser: compiles a dataset's filter text into a filter blob.
//
//   TExprParser parser(fields, "Category = 'Tank' and not Done", options);
//   cursor.AddFilter(..., parser.FilterData(), parser.DataSize(), ...);
//
// Grammar (words OR, AND, NOT, NULL, True and False in any letter case):
//   expr  := expr2 { OR expr2 }
//   expr2 := expr3 { AND expr3 }
//   expr3 := [NOT] expr4
//   expr4 := expr5 [ ( = | <> | >= | <= | > | < ) expr5 ]
//   expr5 := name | [bracketed name] | 'text' | number | NULL | True | False | ( expr )
// Nesting deeper than the engine evaluates (MaxExpressionDepth) is refused
// while parsing, so no text exhausts the stack.
#pragma once

#include <cstdint>
#include <string>

#include "components/filter/filter_expr.h"

class TExprParser {
 public:
  // Parses Text (which must end after the expression: "Filter expression
  // incorrectly terminated") and writes the blob. Every fault raises a
  // database error; nothing is kept then. Fields must outlive the parser.
  TExprParser(const TFilterFieldSource& Fields, const std::string& Text, TFilterOptions Options);
  TExprParser(const TExprParser&) = delete;
  TExprParser& operator=(const TExprParser&) = delete;

  // The blob, owned by the parser: hand it to the cursor (which copies it)
  // before the parser goes.
  const uint8_t* FilterData() const { return filterData_; }
  int DataSize() const { return dataSize_; }

 private:
  enum TExprToken {
    etEnd, etName, etBracketName, etLiteral, etLParen, etRParen,
    etEQ, etNE, etGE, etLE, etGT, etLT,
  };

  void NextToken();
  TExprNode* ParseExpr();
  TExprNode* ParseExpr2();
  TExprNode* ParseExpr3();
  TExprNode* ParseExpr4();
  TExprNode* ParseExpr5();
  bool TokenIsWord(const char* Word) const;
  // The current token's source text in apostrophes, or "nothing" at the end.
  std::string TokenDescription() const;

  TFilterExpr filter_;
  std::string text_;
  size_t position_ = 0;     // read position in text_
  size_t tokenStart_ = 0;
  std::string tokenString_;
  TExprToken token_ = etEnd;
  int nesting_ = 0;         // open brackets around the read position
  const uint8_t* filterData_ = nullptr;
  int dataSize_ = 0;
};
