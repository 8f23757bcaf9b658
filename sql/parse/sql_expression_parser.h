// SqlExpressionParser: the SQL expression grammar over a lexer, usable on
// its own (a calculated field's expression) or as a statement's part.
// Recursive descent, loosest first: OR, AND, NOT, comparisons and
// predicates, + - ||, * /, primaries; binary operators group to the left.
//
// Ownership: lexer and params belong to the caller and must outlive the
// parser. params receives the parameter markers read, pointing into the
// returned trees; a failed parse takes back the markers it added.
//
// Invariants:
//   1. At most sql_limits::MaxNodes nodes are made between two Reset calls.
//   2. No returned tree is deeper than sql_limits::MaxTreeDepth.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/expr/expression_node.h"
#include "sql/parse/sql_lexer.h"

// Permissions of an expression.
inline constexpr uint8_t pfAggregates = 1;  // aggregate functions
inline constexpr uint8_t pfAllColumns = 2;  // the "*" symbol
inline constexpr uint8_t pfPredicates = 4;  // LIKE, BETWEEN, IN, IS NULL
inline constexpr uint8_t pfParameters = 8;  // "?" markers

class SqlExpressionParser {
 public:
  SqlExpressionParser(SqlLexer& lexer, std::vector<ExpressionNode*>& params)
      : lexer_(lexer), params_(params) {}
  SqlExpressionParser(const SqlExpressionParser&) = delete;
  SqlExpressionParser& operator=(const SqlExpressionParser&) = delete;

  // Forgets the node count and depths of earlier parses.
  void Reset() { nesting_ = nodeCount_ = lastDepth_ = 0; sawParameter_ = false; }

  // The whole expression grammar from the current token; on return the
  // current token is the first one after the expression. Raises the SQL
  // error on bad input; never null.
  ExpressionPtr ParseCondition(uint8_t permissions, const std::string& context);
  // Depth of the tree the last parse returned.
  int LastDepth() const { return lastDepth_; }
  // True once a parameter marker was read since Reset.
  bool SawParameter() const { return sawParameter_; }
  // Raises "Expression nested more than ..." when depth is over the limit.
  static void CheckDepth(int depth, const std::string& context);
  // SUM, AVG, MIN, MAX, COUNT (ignoring case) to their operator; 0 otherwise.
  static uint32_t AggregateOperator(std::string_view name);

 private:
  uint8_t NextToken() { return lexer_.NextToken(); }
  std::string TokenText() const { return lexer_.TokenText(); }
  bool IsKeyword(std::string_view word) const { return lexer_.IsKeyword(word); }
  bool IsQuotedWord(std::string_view word) const { return lexer_.IsQuotedWord(word); }
  bool IsToken(uint8_t kind) const { return lexer_.IsToken(kind); }

  // Expression levels, loosest first; all raise on error and never return null.
  ExpressionPtr ParseConjunction(uint8_t permissions, const std::string& context);
  ExpressionPtr ParseNegation(uint8_t permissions, const std::string& context);
  ExpressionPtr ParsePredicate(uint8_t permissions, const std::string& context);
  ExpressionPtr ParseAdditive(uint8_t permissions, const std::string& context);
  ExpressionPtr ParseTerm(uint8_t permissions, const std::string& context);
  // operand (operator operand)*, grouped to the left. nextOperator consumes
  // the operator behind the last operand and names it, or says there is none.
  // Boolean chains give boolean nodes, others the type of their left operand.
  ExpressionPtr ParseLeftChain(const std::function<ExpressionPtr()>& operand,
                               const std::function<bool(uint32_t&, std::string&)>& nextOperator,
                               bool boolean, const std::string& context);
  // At the keyword word: consumes it, names operator code; else false.
  bool KeywordOperator(const char* word, uint32_t code, uint32_t& op, std::string& text);
  ExpressionPtr ParsePrimary(uint8_t permissions, const std::string& context);
  // LOWER, UPPER, SUBSTRING, TRIM or EXTRACT (current token); nullptr for
  // any other token.
  ExpressionPtr ParseFunction(uint8_t permissions, const std::string& context);
  // BETWEEN, LIKE, IN or IS (current token) applied to tested; notWord is
  // the NOT written before it, or empty.
  ExpressionPtr ParseSpecialPredicate(ExpressionPtr tested, int testedDepth,
                                      const std::string& notWord, uint8_t permissions,
                                      const std::string& context);
  ExpressionPtr ParseAggregate(uint8_t permissions, const std::string& context);
  ExpressionPtr ParseQuotedPrimary(uint8_t permissions, const std::string& context);
  ExpressionPtr ParseNamePrimary(const std::string& context);
  // first FROM second, from the current token; depth gets the deeper
  // operand's depth.
  using Level = ExpressionPtr (SqlExpressionParser::*)(uint8_t, const std::string&);
  std::pair<ExpressionPtr, ExpressionPtr> ParseAroundFrom(Level first, Level second,
                                                          const std::string& fromMessage,
                                                          uint8_t permissions,
                                                          const std::string& context, int& depth);
  // The constant TRUE or FALSE (current token, as written).
  ExpressionPtr BooleanLiteral(bool value, const std::string& context);
  // The column behind "correlation." (current token); "*" only with allowAll.
  ExpressionPtr QualifiedColumn(const std::string& correlation, bool allowAll,
                                const std::string& context);
  ExpressionPtr NewNode(uint32_t kind, uint32_t op, std::string text);
  ExpressionPtr Binary(uint32_t op, std::string text, ExpressionPtr left, ExpressionPtr right,
                       uint8_t dataType);
  // Every parse routine reports the depth of the tree it returns here.
  ExpressionPtr Done(ExpressionPtr node, int depth, const std::string& context);
  // Moves past the current token when it is of kind (the keyword word);
  // otherwise raises message + "'" + token + "'" + " in " + context.
  void Consume(uint8_t kind, const std::string& message, const std::string& context);
  void ConsumeKeyword(const char* word, const std::string& message, const std::string& context);
  struct KeywordChoice {
    const char* word;
    uint32_t op;
  };
  // Moves past the current token when it is one of the choices' words and
  // returns that choice's operator; otherwise raises as Consume does.
  uint32_t ConsumeChoice(std::initializer_list<KeywordChoice> choices, const std::string& message,
                         const std::string& context);
  // A node kind/op with its text and type over its operands (right may be
  // null), reported at depth.
  ExpressionPtr Operation(uint32_t kind, uint32_t op, std::string text, uint8_t dataType,
                          ExpressionPtr left, ExpressionPtr right, int depth,
                          const std::string& context);

  friend class NestingGuard;
  SqlLexer& lexer_;                       // the caller's; outlives the parser
  std::vector<ExpressionNode*>& params_;  // the caller's marker list
  int nesting_ = 0;    // active recursive parse levels
  int nodeCount_ = 0;  // nodes made since Reset
  int lastDepth_ = 0;  // depth of the tree the last parse routine returned
  bool sawParameter_ = false;
};
