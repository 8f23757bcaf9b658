// Expressions of a SELECT statement: recursive descent, one routine per
// level, loosest first: OR, AND, NOT, comparisons and predicates, + - ||,
// * /, primaries. Binary operators group to the left. Trees carry
// preliminary types only; the checker resolves names and types later.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/text_utils.h"
#include "platform/win1252.h"
#include "sql/parse/sql_expression_parser.h"
#include "sql/sql_error.h"
#include "sql/sql_limits.h"

// GCC 12 inlines the copy of an operator's short literal text into a string
// and then warns that it may overlap (-Wrestrict), a known false alarm of
// that version; that one warning is silenced in this file only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

// One level of parser recursion; refuses input nested deeper than the limit.
class NestingGuard {
 public:
  // Bounds the depth of the call stack. The count goes up after the test, so a refusal leaves it
  // as it was, since no destructor runs for an object whose constructor threw. On other ways out,
  // exceptions included, the destructor takes the level back.
  NestingGuard(SqlExpressionParser& query, const std::string& context) : query_(query) {
    if (query_.nesting_ >= sql_limits::MaxNesting)
      RaiseSqlError("Expression nested more than " + std::to_string(sql_limits::MaxNesting) +
                    " levels deep in " + context);
    ++query_.nesting_;
  }
  ~NestingGuard() { --query_.nesting_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  SqlExpressionParser& query_;
};

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Limits the text a node shows. The value of a constant is stored apart from it and is not cut.
std::string CutText(std::string s) {
  if (s.size() > MaxTokenText) s.resize(MaxTokenText);
  return s;
}

int Max(int a, int b) { return a > b ? a : b; }

struct Spelling {
  const char* word;
  uint32_t op;
};

constexpr Spelling kAggregates[] = {
    {"SUM", opSum}, {"AVG", opAvg}, {"MIN", opMin}, {"MAX", opMax}, {"COUNT", opCount}};

// Integer tokens are 32-bit; float tokens use "." whatever the format
// settings say. A text that does not convert is refused.
bool ConvertInteger(std::string_view s, int32_t& value) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The second test refuses text with something left over after the digits. 2147483647 converts;
  // 2147483648 is out of range and gives false.
  return ec == std::errc() && end == s.data() + s.size();
}

bool ConvertFloat(std::string_view s, double& value) {
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (end != s.data() + s.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // An underflow reads as 0; an overflow is refused.
    const size_t e = s.find_first_of("eE");
    // The library reports overflow and underflow alike, so the sign of the exponent decides:
    // 1e-400 becomes 0 and 1e400 is refused. An out-of-range number without an exponent is refused
    // as well.
    if (e == std::string_view::npos || e + 1 >= s.size() || s[e + 1] != '-') return false;
    value = 0.0;
    return true;
  }
  return ec == std::errc() && std::isfinite(value);
}

}  // namespace

// Callers read the result 0 as "not an aggregate", so the operator codes in the table must not be
// 0.
uint32_t SqlExpressionParser::AggregateOperator(std::string_view name) {
  for (const Spelling& a : kAggregates)
    if (AnsiSameText(name, a.word)) return a.op;
  return 0;
}

// --- helpers -------------------------------------------------------------

ExpressionPtr SqlExpressionParser::NewNode(uint32_t kind, uint32_t op, std::string text) {
  // The limit is tested before the node is made, so a refused term allocates nothing.
  if (nodeCount_ >= sql_limits::MaxNodes)
    RaiseSqlError("Maximum number of expression terms (" + std::to_string(sql_limits::MaxNodes) +
                  ") in SQL statement exceeded");
  ++nodeCount_;
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = kind;
  n->Operator = op;
  n->Text = CutText(std::move(text));
  return n;
}

// Makes the node and no more: unlike Operation it neither checks the depth nor sets lastDepth_,
// which is left to the caller.
ExpressionPtr SqlExpressionParser::Binary(uint32_t op, std::string text, ExpressionPtr left,
                                 ExpressionPtr right, uint8_t dataType) {
  ExpressionPtr n = NewNode(nkBinary, op, std::move(text));
  n->DataType = dataType;
  n->Left = std::move(left);
  n->Right = std::move(right);
  return n;
}

// Bounds the height of the tree, which NestingGuard cannot do. "a + b + c + ..." is read by a loop
// without deeper recursion, yet every further operand adds a level.
void SqlExpressionParser::CheckDepth(int depth, const std::string& context) {
  if (depth > sql_limits::MaxTreeDepth)
    RaiseSqlError("Expression nested more than " + std::to_string(sql_limits::MaxTreeDepth) +
                  " levels deep in " + context);
}

// The way out of the parsing routines. lastDepth_ carries the height of the returned tree to the
// caller, who must copy it before parsing another operand, because that overwrites it.
ExpressionPtr SqlExpressionParser::Done(ExpressionPtr node, int depth, const std::string& context) {
  CheckDepth(depth, context);
  lastDepth_ = depth;
  return node;
}

void SqlExpressionParser::Consume(uint8_t kind, const std::string& message,
                                  const std::string& context) {
  if (!IsToken(kind)) RaiseSqlError(message + Quote(TokenText()) + " in " + context);
  NextToken();
}

void SqlExpressionParser::ConsumeKeyword(const char* word, const std::string& message,
                                         const std::string& context) {
  if (!IsKeyword(word)) RaiseSqlError(message + Quote(TokenText()) + " in " + context);
  NextToken();
}

// Moves past the word it matched and gives its operator. When no choice fits, the error is raised
// with the current token still in place for the message.
uint32_t SqlExpressionParser::ConsumeChoice(std::initializer_list<KeywordChoice> choices,
                                            const std::string& message,
                                            const std::string& context) {
  for (const KeywordChoice& c : choices)
    if (IsKeyword(c.word)) {
      NextToken();
      return c.op;
    }
  RaiseSqlError(message + Quote(TokenText()) + " in " + context);
}

// depth is the height of the finished node, so callers add the level for the node itself before
// passing it.
ExpressionPtr SqlExpressionParser::Operation(uint32_t kind, uint32_t op, std::string text,
                                             uint8_t dataType, ExpressionPtr left,
                                             ExpressionPtr right, int depth,
                                             const std::string& context) {
  ExpressionPtr n = NewNode(kind, op, std::move(text));
  n->DataType = dataType;
  n->Left = std::move(left);
  n->Right = std::move(right);
  return Done(std::move(n), depth, context);
}

// --- OR, AND, NOT ----------------------------------------------------------

ExpressionPtr SqlExpressionParser::ParseCondition(uint8_t permissions, const std::string& context) {
  // Remembers how many markers were there before this expression. If Params had 2 and two more
  // were read before an error, it goes back to 2, and no pointer to a freed node is left.
  // Parenthesised parts come through here too and cut back to their own starting count first.
  const size_t paramsBefore = params_.size();
  try {
    // OR is the outermost chain and its operands are AND chains, so "a OR b AND c" puts the AND
    // below the OR.
    return ParseLeftChain([&] { return ParseConjunction(permissions, context); },
                          [&](uint32_t& op, std::string& text) { return KeywordOperator("OR", opOr, op, text); },
                          true, context);
  } catch (...) {
    // The markers read here went with the half-built tree.
    params_.resize(std::min(params_.size(), paramsBefore));
    // Passed on unchanged, so the caller sees the first error.
    throw;
  }
}

ExpressionPtr SqlExpressionParser::ParseConjunction(uint8_t permissions, const std::string& context) {
  return ParseLeftChain([&] { return ParseNegation(permissions, context); },
                        [&](uint32_t& op, std::string& text) { return KeywordOperator("AND", opAnd, op, text); },
                        true, context);
}

// Moves the lexer on a match and leaves it alone otherwise, so the token that ends a chain is
// still there for the next level.
bool SqlExpressionParser::KeywordOperator(const char* word, uint32_t code, uint32_t& op, std::string& text) {
  if (!IsKeyword(word)) return false;
  text = TokenText();
  NextToken();
  op = code;
  return true;
}

// Reads operand, operator, operand and so on, making the tree so far the Left of the new node. "a
// - b - c" becomes (a - b) - c, and its depth goes 1, 2, 3. A chain without an operator returns
// the operand itself.
ExpressionPtr SqlExpressionParser::ParseLeftChain(const std::function<ExpressionPtr()>& operand,
                                         const std::function<bool(uint32_t&, std::string&)>& nextOperator,
                                         bool boolean, const std::string& context) {
  ExpressionPtr left = operand();
  int depth = lastDepth_;
  uint32_t op = 0;
  std::string text;
  while (nextOperator(op, text)) {
    ExpressionPtr right = operand();
    depth = Max(depth, lastDepth_) + 1;
    // Read before left is moved into the new node. Outside boolean chains the left operand lends
    // its type for now, so "1 + 2.5" starts out as fcInteger.
    const uint8_t type = boolean ? fcBoolean : left->DataType;
    left = Binary(op, std::move(text), std::move(left), std::move(right), type);
    CheckDepth(depth, context);
  }
  return Done(std::move(left), depth, context);
}

// NOT takes in a whole predicate, so "NOT a = b" means NOT (a = b). It calls itself for "NOT NOT
// a", which is why a guard counts the levels.
ExpressionPtr SqlExpressionParser::ParseNegation(uint8_t permissions, const std::string& context) {
  if (!IsKeyword("NOT")) return ParsePredicate(permissions, context);
  std::string text = TokenText();
  NextToken();
  NestingGuard guard(*this, context);
  ExpressionPtr operand = ParseNegation(permissions, context);
  const int depth = lastDepth_ + 1;
  return Operation(nkUnary, opNot, std::move(text), fcBoolean, std::move(operand), nullptr, depth,
                   context);
}

// --- comparisons and predicates -------------------------------------------

ExpressionPtr SqlExpressionParser::ParsePredicate(uint8_t permissions, const std::string& context) {
  // Reads an operand, then a comparison sign, an extended predicate or nothing. The right side of
  // a comparison is again a whole predicate, so these group to the right: "a = b = c" is a = (b =
  // c).
  ExpressionPtr left = ParseAdditive(permissions, context);
  const int leftDepth = lastDepth_;

  uint32_t op = 0;
  std::string text;
  if (IsToken('=')) {
    op = opEqual;
    text = "=";
    NextToken();
  } else if (IsToken('<')) {
    // Two-character operators arrive as two tokens. After "<" the next token decides between "<>",
    // "<=" and "<", and in the last case it is already the start of the right operand and must
    // stay.
    NextToken();
    if (IsToken('>')) {
      op = opNotEqual;
      text = "< >";
      NextToken();
    } else if (IsToken('=')) {
      op = opLessEqual;
      text = "< =";
      NextToken();
    } else {
      op = opLess;
      text = "<";
    }
  } else if (IsToken('>')) {
    NextToken();
    if (IsToken('=')) {
      op = opGreaterEqual;
      text = "> =";
      NextToken();
    } else {
      op = opGreater;
      text = ">";
    }
  }
  if (op != 0) {
    NestingGuard guard(*this, context);
    ExpressionPtr right = ParsePredicate(permissions, context);
    const int depth = Max(leftDepth, lastDepth_) + 1;
    return Done(Binary(op, std::move(text), std::move(left), std::move(right), fcBoolean), depth,
                context);
  }

  // A NOT seen here follows an operand, as in "a NOT LIKE b". One that stands in front has been
  // taken by ParseNegation.
  const bool extended = IsKeyword("NOT") || IsKeyword("BETWEEN") || IsKeyword("LIKE") ||
                        IsKeyword("IN") || IsKeyword("IS");
  if (!extended) return Done(std::move(left), leftDepth, context);
  // Comparisons with =, < or > have returned by now, so this permission governs the extended forms
  // alone.
  if (!(permissions & pfPredicates))
    RaiseSqlError("Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in " +
                  context);
  std::string notWord;
  if (IsKeyword("NOT")) {
    notWord = TokenText();
    NextToken();
    // IS is left out because its negation is written inside it, as IS NOT NULL.
    if (!IsKeyword("BETWEEN") && !IsKeyword("LIKE") && !IsKeyword("IN"))
      RaiseSqlError("Unknown or unexpected symbol " + Quote(TokenText()) + " in " + context);
  }
  return ParseSpecialPredicate(std::move(left), leftDepth, notWord, permissions, context);
}

// Parses the rest of an extended predicate, with the tested value always in Left. LIKE puts its
// pattern in Right. BETWEEN puts the lower bound in Right and the upper bound in that node's
// Right. IN puts the first item in Right and chains the others the same way. IS becomes a plain
// comparison with a null constant. An empty notWord means no negation.
ExpressionPtr SqlExpressionParser::ParseSpecialPredicate(ExpressionPtr tested, int testedDepth,
                                                const std::string& notWord, uint8_t permissions,
                                                const std::string& context) {
  const bool negated = !notWord.empty();
  const std::string word = TokenText();
  const std::string text = negated ? notWord + " " + word : word;

  // A list element or lower bound is chained to the next through its Right;
  // one that has a right operand of its own is no constant and would lose it.
  auto refuseChained = [&](const ExpressionNode& element, const char* label) {
    if (element.Right)
      RaiseSqlError(std::string("Constant expression expected after ") + label +
                    " operator, instead found " + Quote(element.Text) + " in " + context);
  };

  if (IsKeyword("IS")) {
    NextToken();
    std::string full = text + " " + TokenText();
    // "IS NULL" is stored as opEqual and "IS NOT NULL" as opNotEqual; the constant marked IsNull
    // on the right sets them apart from an ordinary comparison.
    uint32_t op = opEqual;
    if (IsKeyword("NOT")) {
      NextToken();
      full += " " + TokenText();
      op = opNotEqual;
    }
    if (!IsKeyword("NULL"))
      RaiseSqlError("Unknown or unexpected symbol " + Quote(TokenText()) + " found in " + context);
    NextToken();
    ExpressionPtr null = NewNode(nkConstant, 0, "NULL");
    null->IsNull = 1;
    return Done(Binary(op, std::move(full), std::move(tested), std::move(null), fcBoolean),
                Max(testedDepth, 1) + 1, context);
  }

  // The IS branch above parses no further operand, so the guard is needed from here on.
  NestingGuard guard(*this, context);
  if (IsKeyword("BETWEEN")) {
    const char* label = negated ? "NOT BETWEEN" : "BETWEEN";
    NextToken();
    // Bounds are read as predicates, which do not take AND. In "x BETWEEN 1 AND 5 AND y = 2" the
    // first AND is therefore left to separate the bounds, and the second goes back to
    // ParseConjunction.
    ExpressionPtr low = ParsePredicate(permissions, context);
    const int lowDepth = lastDepth_;
    ConsumeKeyword("AND", "Expected AND operator in BETWEEN operator, instead found ", context);
    ExpressionPtr high = ParsePredicate(permissions, context);
    const int highDepth = lastDepth_;
    // The upper bound is about to take the Right of the lower one. In "BETWEEN 1 + 2 AND 9" that
    // place already holds the 2, so the bound is refused.
    refuseChained(*low, label);
    low->Right = std::move(high);
    // Both bounds count as direct operands, although one hangs below the other.
    const int depth = Max(testedDepth, Max(lowDepth, highDepth)) + 1;
    return Operation(nkPredicate, negated ? opNotBetween : opBetween, text, fcBoolean,
                     std::move(tested), std::move(low), depth, context);
  }

  if (IsKeyword("LIKE")) {
    NextToken();
    ExpressionPtr pattern = ParsePredicate(permissions, context);
    const int depth = Max(testedDepth, lastDepth_) + 1;
    return Operation(nkPredicate, negated ? opNotLike : opLike, text, fcBoolean, std::move(tested),
                     std::move(pattern), depth, context);
  }

  // IN
  const char* label = negated ? "NOT IN" : "IN";
  NextToken();
  Consume('(',
          negated ? "Expected left parentheses for IN operator, instead found "
                  : "Expected left parentheses after IN operator, instead found ",
          context);
  ExpressionPtr first = ParsePredicate(permissions, context);
  // Items count as operands on one level, so the length of the list adds nothing to the depth: "a
  // IN (1, 2, 3)" has depth 2. Otherwise a long list would run into the tree limit.
  int depth = Max(testedDepth, lastDepth_);
  // first owns the whole chain; tail just marks the node that takes the next item, which saves
  // walking the list for every value.
  ExpressionNode* tail = first.get();
  int count = 1;
  while (IsToken(',')) {
    NextToken();
    // Tested before the next value is parsed, with count holding the items already read.
    if (count >= sql_limits::MaxInListItems)
      RaiseSqlError("Maximum number of values (" + std::to_string(sql_limits::MaxInListItems) +
                    ") in " + label + " operator exceeded in " + context);
    ExpressionPtr next = ParsePredicate(permissions, context);
    depth = Max(depth, lastDepth_);
    // Checked when a further item is about to be attached: "IN (1 + 2, 3)" is refused because the
    // 3 would replace the 2.
    refuseChained(*tail, label);
    tail->Right = std::move(next);
    tail = tail->Right.get();
    ++count;
  }
  Consume(')', "Expected right parentheses after IN operator, instead found ", context);
  return Operation(nkPredicate, negated ? opNotIn : opIn, text, fcBoolean, std::move(tested),
                   std::move(first), depth + 1, context);
}

// --- arithmetic ---------------------------------------------------------------

ExpressionPtr SqlExpressionParser::ParseAdditive(uint8_t permissions, const std::string& context) {
  // "||" arrives as two tokens and shares opAdd with "+"; the node text tells them apart.
  auto nextOperator = [&](uint32_t& op, std::string& text) {
    if (IsToken('+')) {
      op = opAdd;
      text = "+";
    } else if (IsToken('-')) {
      op = opSubtract;
      text = "-";
    } else if (IsToken('|')) {
      NextToken();
      Consume('|',
              "Second concatenation symbol '|' expected after first concatentation symbol, "
              "instead found ",
              context);
      op = opAdd;
      text = "||";
      // Consume has already moved past the second bar. Going on to the NextToken below would skip
      // the first token of the right operand.
      return true;
    } else {
      return false;
    }
    NextToken();
    return true;
  };
  return ParseLeftChain([&] { return ParseTerm(permissions, context); }, nextOperator, false, context);
}

ExpressionPtr SqlExpressionParser::ParseTerm(uint8_t permissions, const std::string& context) {
  // A "*" met here stands after an operand and means multiplication. One in the place of an
  // operand, as in "COUNT(*)", is read by ParsePrimary.
  auto nextOperator = [&](uint32_t& op, std::string& text) {
    if (!IsToken('*') && !IsToken('/')) return false;
    const bool multiply = IsToken('*');
    op = multiply ? opMultiply : opDivide;
    text = multiply ? "*" : "/";
    NextToken();
    return true;
  };
  return ParseLeftChain([&] { return ParsePrimary(permissions, context); }, nextOperator, false, context);
}

// --- primaries ----------------------------------------------------------------

ExpressionPtr SqlExpressionParser::ParsePrimary(uint8_t permissions, const std::string& context) {
  // Reads one operand, chosen by its first token. For symbols the order counts: aggregates,
  // functions, TRUE, FALSE and NULL are tried before column names, so a column with one of those
  // names is not reached by its bare name.
  const uint8_t kind = lexer_.TokenKind();
  if (kind == tkInteger || kind == tkFloat) {
    const std::string_view raw = lexer_.RawToken();
    ExpressionPtr n = NewNode(nkConstant, 0, TokenText());
    bool ok;
    if (kind == tkInteger) {
      int32_t v = 0;
      ok = ConvertInteger(raw, v);
      n->DataType = fcInteger;
      n->Size = 4;
      SetValueI32(*n, v);
    } else {
      double v = 0;
      ok = ConvertFloat(raw, v);
      n->DataType = fcFloat;
      n->Size = 8;
      SetValueF64(*n, v);
    }
    // Raised before the lexer moves on, so the message can still quote the number.
    if (!ok) RaiseSqlError("Invalid numeric constant " + Quote(TokenText()) + " found in " + context);
    NextToken();
    return Done(std::move(n), 1, context);
  }
  if (kind == tkString) return ParseQuotedPrimary(permissions, context);

  if (kind == tkSymbol) {
    if (AggregateOperator(lexer_.RawToken()) != 0) {
      if (!(permissions & pfAggregates))
        RaiseSqlError("Aggregate functions are not allowed in " + context);
      return ParseAggregate(permissions, context);
    }
    // A null answer means no function was recognised and no token was used, so the tests below
    // still see the same word.
    if (ExpressionPtr f = ParseFunction(permissions, context)) return f;
    if (IsKeyword("TRUE") || IsKeyword("FALSE")) return BooleanLiteral(IsKeyword("TRUE"), context);
    if (IsKeyword("NULL")) {
      ExpressionPtr n = NewNode(nkConstant, 0, TokenText());
      n->IsNull = 1;
      NextToken();
      return Done(std::move(n), 1, context);
    }
    return ParseNamePrimary(context);
  }

  if (IsToken('(')) {
    NextToken();
    // Parentheses reopen the full grammar, down to OR, and so need a guard. They make no node of
    // their own: "((a))" has depth 1.
    NestingGuard guard(*this, context);
    ExpressionPtr n = ParseCondition(permissions, context);
    const int depth = lastDepth_;
    Consume(')', "Right parentheses expected, instead found ", context);
    return Done(std::move(n), depth, context);
  }
  if (IsToken('*')) {
    if (!(permissions & pfAllColumns))
      RaiseSqlError("* (all columns) symbol is not allowed in " + context);
    // "*" becomes a column node of that name, so ParseResultColumn treats it like a plain column.
    ExpressionPtr n = NewNode(nkColumn, 0, "*");
    n->ColumnName = "*";
    NextToken();
    return Done(std::move(n), 1, context);
  }
  if (IsToken('?')) {
    if (!(permissions & pfParameters)) RaiseSqlError("Parameters are not allowed in " + context);
    sawParameter_ = true;
    ExpressionPtr n = NewNode(nkConstant, 0, "?");
    n->IsParameter = 1;
    // The node's address does not change while its owner moves up into larger trees. Markers are
    // added in reading order, which is the order SetParams binds them in.
    params_.push_back(n.get());
    NextToken();
    return Done(std::move(n), 1, context);
  }
  RaiseSqlError("Unknown or unexpected symbol " + Quote(TokenText()) + " found in " + context);
}

// Quoted text can be a boolean word, a correlation name or a string constant. The token after it
// tells the last two apart, so value, text and quote character are copied before moving on.
ExpressionPtr SqlExpressionParser::ParseQuotedPrimary(uint8_t permissions, const std::string& context) {
  if (IsQuotedWord("TRUE") || IsQuotedWord("FALSE"))
    return BooleanLiteral(IsQuotedWord("TRUE"), context);
  const std::string value = lexer_.FullTokenText();
  const std::string text = TokenText();
  const char quote = lexer_.QuoteChar();
  NextToken();
  if (IsToken('.')) {
    // A quoted correlation name.
    NextToken();
    return QualifiedColumn(text, (permissions & pfAllColumns) != 0, context);
  }
  if (value.size() > sql_limits::MaxStringConstant)
    RaiseSqlError("String constant longer than " + std::to_string(sql_limits::MaxStringConstant) +
                  " characters found in " + context);
  ExpressionPtr n = NewNode(nkConstant, 0, text);
  n->DataType = fcString;
  SetValueText(*n, value);
  // Size counts one more than the characters, so 'abc' gives 4. It is cast to one byte, so the
  // limit on string constants must not go above 254.
  n->Size = static_cast<uint8_t>(value.size() + 1);
  // An empty string constant is treated as null.
  n->IsNull = value.empty() ? 1 : 0;
  n->QuoteChar = static_cast<uint8_t>(quote);
  return Done(std::move(n), 1, context);
}

ExpressionPtr SqlExpressionParser::ParseNamePrimary(const std::string& context) {
  const std::string name = TokenText();
  NextToken();
  // The known functions and aggregates have been tried before this point, so any name with a
  // parenthesis after it is refused. Other names become column nodes without a check that the
  // column exists.
  if (IsToken('('))
    RaiseSqlError("Unknown or unexpected function " + Quote(name) + " found in " + context);
  if (!IsToken('.')) {
    ExpressionPtr n = NewNode(nkColumn, 0, name);
    n->ColumnName = name;
    return Done(std::move(n), 1, context);
  }
  NextToken();
  return QualifiedColumn(name, true, context);
}

// Reads "first FROM second" for SUBSTRING and TRIM. The two want opposite levels, a full additive
// expression for the text and a single primary for the other argument, so the caller passes the
// routines. depth receives the greater of the two heights.
std::pair<ExpressionPtr, ExpressionPtr> SqlExpressionParser::ParseAroundFrom(
    Level first, Level second, const std::string& fromMessage, uint8_t permissions,
    const std::string& context, int& depth) {
  ExpressionPtr a = (this->*first)(permissions, context);
  depth = lastDepth_;
  ConsumeKeyword("FROM", fromMessage, context);
  ExpressionPtr b = (this->*second)(permissions, context);
  depth = Max(depth, lastDepth_);
  return {std::move(a), std::move(b)};
}

// Called with the word still current, since its text goes into the node, and moves past it
// afterwards. The value is 16 bits wide: ExpressionTrue or 0.
ExpressionPtr SqlExpressionParser::BooleanLiteral(bool value, const std::string& context) {
  ExpressionPtr n = NewNode(nkConstant, 0, TokenText());
  n->DataType = fcBoolean;
  n->Size = 2;
  SetValueU16(*n, value ? ExpressionTrue : 0);
  NextToken();
  return Done(std::move(n), 1, context);
}

// Expects the token after the dot. Text joins both names for messages, ColumnName holds the second
// alone, and CorrelationName is what ExtractTableName makes of the first.
ExpressionPtr SqlExpressionParser::QualifiedColumn(const std::string& correlation, bool allowAll,
                                                   const std::string& context) {
  if (!IsToken(tkSymbol) && !IsToken(tkString) && !IsToken('*'))
    RaiseSqlError(
        "Symbol or string expression expected after table correlation name separator '.', "
        "instead found " +
        Quote(TokenText()) + " in " + context);
  if (IsToken('*') && !allowAll)
    RaiseSqlError("* (all columns) symbol is not allowed in " + context);
  ExpressionPtr n = NewNode(nkColumn, 0, correlation + "." + TokenText());
  n->ColumnName = TokenText();
  n->CorrelationName = ExtractTableName(correlation);
  NextToken();
  return Done(std::move(n), 1, context);
}

ExpressionPtr SqlExpressionParser::ParseAggregate(uint8_t permissions, const std::string& context) {
  const std::string name = TokenText();
  const uint32_t op = AggregateOperator(lexer_.RawToken());
  NextToken();
  Consume('(',
          "Left parentheses expectedafter aggregate function " + Quote(name) + ", instead found ",
          context);
  NestingGuard guard(*this, context);
  // The permissions go on unchanged, and that is what lets the "*" of "COUNT(*)" through in a
  // select list.
  ExpressionPtr argument = ParseAdditive(permissions, context);
  const int depth = lastDepth_ + 1;
  Consume(')',
          "Right parentheses expectedafter aggregate " + name +
              " function argument, instead found ",
          context);
  // The result type depends on the argument, which is not resolved yet, so fcNull stands in until
  // the checker runs.
  return Operation(nkFunction, op, name, fcNull, std::move(argument), nullptr, depth, context);
}

// Returns null, with the lexer unmoved, when the word is not one of the five functions. In the
// nodes it builds, the value worked on is in Left and further arguments hang from Right.
ExpressionPtr SqlExpressionParser::ParseFunction(uint8_t permissions, const std::string& context) {
  const bool lower = IsKeyword("LOWER");
  const bool upper = IsKeyword("UPPER");
  const bool substring = IsKeyword("SUBSTRING");
  const bool trim = IsKeyword("TRIM");
  const bool extract = IsKeyword("EXTRACT");
  if (!lower && !upper && !substring && !trim && !extract) return nullptr;
  const std::string name = TokenText();
  NextToken();
  NestingGuard guard(*this, context);

  if (lower || upper) {
    const std::string word = lower ? "LOWER" : "UPPER";
    Consume('(', "Left parentheses expectedafter " + word + " keyword, instead found ", context);
    // The argument is an additive expression; a comparison in this place needs its own
    // parentheses.
    ExpressionPtr argument = ParseAdditive(permissions, context);
    const int depth = lastDepth_ + 1;
    Consume(')', "Right parentheses expectedafter " + word + " function argument, instead found ",
            context);
    return Operation(nkFunction, lower ? opLower : opUpper, name, fcString, std::move(argument),
                     nullptr, depth, context);
  }

  if (substring) {
    Consume('(', "Left parentheses expected after SUBSTRING keyword, instead found ", context);
    int depth = 0;
    auto [text, from] = ParseAroundFrom(
        &SqlExpressionParser::ParseAdditive, &SqlExpressionParser::ParsePrimary,
        "FROM keyword expected after first SUBSTRING function argument, instead found ",
        permissions, context, depth);
    if (IsKeyword("FOR")) {
      NextToken();
      ExpressionPtr length = ParsePrimary(permissions, context);
      // The length hangs below the FROM operand, so it counts one level deeper. "SUBSTRING(a FROM
      // 2 FOR 3)" goes from 1 to 2 here and ends with depth 3.
      depth = Max(depth, lastDepth_ + 1);
      // FOR hangs on the FROM operand, which must have no right operand of its own.
      if (from->Right)
        RaiseSqlError("FROM argument of SUBSTRING function must be an integer constant in " +
                      context);
      // Gives the shape text in Left, start in Right and length in the Right of the start.
      from->Right = std::move(length);
    }
    Consume(')', "Right parentheses expected after SUBSTRING function arguments, instead found ",
            context);
    return Operation(nkFunction, opSubstring, name, fcString, std::move(text), std::move(from),
                     depth + 1, context);
  }

  if (trim) {
    Consume('(', "Left parentheses expected after TRIM keyword, instead found ", context);
    const uint32_t op = ConsumeChoice(
        {{"LEADING", opTrimLeading}, {"TRAILING", opTrimTrailing}, {"BOTH", opTrimBoth}},
        "LEADING, TRAILING, or BOTH keyword expected after TRIM keyword, instead found ", context);
    int depth = 0;
    auto [character, text] = ParseAroundFrom(
        &SqlExpressionParser::ParsePrimary, &SqlExpressionParser::ParseAdditive,
        "FROM keyword expected after second TRIM function argument, instead found ", permissions,
        context, depth);
    Consume(')', "Right parentheses expected after TRIM function arguments, instead found ",
            context);
    // The character comes first in the text but goes to Right. Left holds the trimmed text, where
    // ReferencesColumn looks for a column.
    return Operation(nkFunction, op, name, fcString, std::move(text), std::move(character),
                     depth + 1, context);
  }

  // EXTRACT
  Consume('(', "Left parentheses expected after EXTRACT keyword, instead found ", context);
  // The part wanted is carried by the operator itself, so "EXTRACT(YEAR FROM d)" needs one
  // operand: opExtractYear with d in Left.
  const uint32_t op = ConsumeChoice(
      {{"YEAR", opExtractYear}, {"MONTH", opExtractMonth}, {"DAY", opExtractDay}},
      "YEAR, MONTH, or DAY keyword expected after EXTRACT keyword, instead found ", context);
  ConsumeKeyword("FROM",
                 "FROM keyword expected after second EXTRACT function argument, instead found ",
                 context);
  // A single primary is read, so a longer expression has to be put in parentheses.
  ExpressionPtr argument = ParsePrimary(permissions, context);
  const int depth = lastDepth_ + 1;
  Consume(')', "Right parentheses expected after EXTRACT function arguments, instead found ",
          context);
  return Operation(nkFunction, op, name, fcInteger, std::move(argument), nullptr, depth, context);
}
