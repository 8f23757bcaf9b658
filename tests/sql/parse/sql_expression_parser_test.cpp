/*
 * Checks the SQL expression parser by feeding it text and comparing either the resulting tree,
 * written as a prefix string such as (+ a b), or the exact error message. ParseShape takes one
 * text through a TDataQuery, from SetText over the first NextToken to ParseCondition, and the
 * permission flags decide which constructs are accepted. The tests with case tables use a new
 * query for each case, so no state passes from one to the next. The last tests stress depth,
 * length and stack use.
 */
#include <gtest/gtest.h>

#include <string>

#include "sql/data_query.h"
#include "sql/sql_test_support.h"
#include "support/small_stack.h"

namespace {

using sqltest::Shape;
using sqltest::SqlMessage;
using sqltest::SqlTest;

// Aggregates and * belong to a select list, predicates and parameters to a condition. The refusal
// cases pair a construct with the other mask to get its permission message.
constexpr uint8_t kSelectList = pfAggregates | pfAllColumns;
constexpr uint8_t kWhere = pfPredicates | pfParameters;

// The context ends up in the error text, as "in source columns" or "in WHERE or JOIN clause", so
// it has to go with the permissions. Only the exact select-list mask picks the first one.
std::string ContextOf(uint8_t permissions) {
  return permissions == kSelectList ? kSourceColumnsContext : kWhereContext;
}

// Parses text as one whole expression and renders it.
std::string ParseShape(TDataQuery& query, const std::string& text, uint8_t permissions) {
  query.SetText(text);
  // ParseCondition starts at the current token, so the first one must be read beforehand.
  query.NextToken();
  ExpressionPtr tree = query.ParseCondition(permissions, ContextOf(permissions));
  // ParseCondition stops at the first token it cannot use and does not call that an error. Without
  // this check "a = 1 b" would pass as "a = 1".
  EXPECT_TRUE(query.IsToken(tkEnd)) << text << " stops at " << query.TokenText();
  return Shape(tree.get());
}

class SqlExpressionParserTest : public SqlTest {};

TEST_F(SqlExpressionParserTest, BuildsTreesByPrecedence) {
  // Shapes show the meaning, not the spelling: || prints as +, IS NULL as = NULL, and parentheses
  // leave no node. Unlike arithmetic, = groups to the right. A quoted file path used as a
  // correlation name shrinks to its base name, so c:\x\type1.dat gives type1.
  const struct {
    std::string text;
    std::string shape;
    uint8_t permissions = kWhere;
  } cases[] = {
      // Arithmetic groups to the left.
      {"10-3-2", "(- (- 10 3) 2)"},
      {"8/4/2", "(/ (/ 8 4) 2)"},
      {"a-b+c", "(+ (- a b) c)"},
      {"a+b*c-d/e", "(- (+ a (* b c)) (/ d e))"},
      {"(a+b)*c", "(* (+ a b) c)"},
      {"a||b||c", "(+ (+ a b) c)"},
      // NOT binds tighter than AND, AND tighter than OR.
      {"a=1 AND b=2 OR c=3", "(OR (AND (= a 1) (= b 2)) (= c 3))"},
      {"a=1 OR b=2 AND c=3", "(OR (= a 1) (AND (= b 2) (= c 3)))"},
      {"a=1 OR b=2 OR c=3", "(OR (OR (= a 1) (= b 2)) (= c 3))"},
      {"NOT a=1 AND b=2", "(AND (NOT (= a 1)) (= b 2))"},
      {"NOT NOT a", "(NOT (NOT a))"},
      {"a = b = c", "(= a (= b c))"},
      {"a<>1 AND a< >2 AND a<=3 AND a>=4 AND a<5 AND a>6",
       "(AND (AND (AND (AND (AND (<> a 1) (<> a 2)) (<= a 3)) (>= a 4)) (< a 5)) (> a 6))"},
      // Predicates.
      {"x BETWEEN 1 AND 5", "(BETWEEN x 1 5)"},
      {"x NOT BETWEEN 'a' AND 'b' AND y=1", "(AND (NOT-BETWEEN x 'a' 'b') (= y 1))"},
      {"x IN (1, 2.5, 'z')", "(IN x 1 2.5 'z')"},
      {"x NOT IN (1)", "(NOT-IN x 1)"},
      {"x IN (1, a+b)", "(IN x 1 (+ a b))"},
      {"name LIKE 'ab%'", "(LIKE name 'ab%')"},
      {"name NOT LIKE 'a' || b", "(NOT-LIKE name (+ 'a' b))"},
      {"x IS NULL", "(= x NULL)"},
      {"x IS NOT NULL", "(<> x NULL)"},
      // Functions.
      {"SUBSTRING(name FROM 2 FOR 3) = 'b'", "(= (SUBSTRING name 2 3) 'b')"},
      {"SUBSTRING(a||b FROM 2) = 'b'", "(= (SUBSTRING (+ a b) 2) 'b')"},
      {"TRIM(BOTH 'x' FROM name) = 'a'", "(= (TRIM-BOTH name 'x') 'a')"},
      {"TRIM(LEADING ' ' FROM a) = TRIM(TRAILING ' ' FROM b)",
       "(= (TRIM-LEADING a ' ') (TRIM-TRAILING b ' '))"},
      {"EXTRACT(YEAR FROM d) = 2020", "(= (EXTRACT-YEAR d) 2020)"},
      {"EXTRACT(month FROM d) > EXTRACT(Day FROM d)", "(> (EXTRACT-MONTH d) (EXTRACT-DAY d))"},
      {"UPPER(a) = lower(b)", "(= (UPPER a) (LOWER b))"},
      // Names and constants.
      {"t.a = \"T\".b", "(= t.a T.b)"},
      {"\"c:\\x\\type1.dat\".category = [type1].x", "(= type1.category type1.x)"},
      {"t.* = 1", "(= t.* 1)"},
      {"name = 'TRUE' OR flag = false", "(OR (= name TRUE) (= flag FALSE))"},
      {"name = ''", "(= name NULL)"},
      {"x = [col] OR x = \"col\" OR x = 'col'", "(OR (OR (= x [col]) (= x \"col\")) (= x 'col'))"},
      {"x = 'it''s'", "(= x 'it's')"},
      {"x = 1.5e-3", "(= x 0.0015)"},
      {"x = NULL", "(= x NULL)"},
      {"x = ?", "(= x ?)"},
      // Select list.
      {"COUNT(*)", "(COUNT *)", kSelectList},
      {"sum(a + b) / 2", "(/ (SUM (+ a b)) 2)", kSelectList},
      {"t.*", "t.*", kSelectList},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    EXPECT_EQ(ParseShape(query, c.text, c.permissions), c.shape) << c.text;
  }
}

TEST_F(SqlExpressionParserTest, NodesCarryTypesTextsAndQuotes) {
  TDataQuery query;
  // Concatenation binds tighter than <=, so the root is the comparison and its right child is the
  // concatenation.
  query.SetText("a <= 'x' || [y]");
  query.NextToken();
  ExpressionPtr tree = query.ParseCondition(kWhere, kWhereContext);
  // The lexer delivers < and = as two tokens, and the node's text joins them with a space.
  EXPECT_EQ(tree->Text, "< =");
  EXPECT_EQ(tree->DataType, fcBoolean);
  const ExpressionNode& concat = *tree->Right;
  EXPECT_EQ(concat.Text, "||");
  EXPECT_EQ(concat.DataType, fcString);  // taken from its left operand
  EXPECT_EQ(concat.Left->QuoteChar, '\'');
  // One more than the single character x.
  EXPECT_EQ(concat.Left->Size, 2);
  EXPECT_EQ(concat.Right->QuoteChar, '[');

  query.SetText("x IS not NULL");
  query.NextToken();
  // The text keeps the case in which the operator was written. The tree is a temporary that lives
  // to the end of this statement, long enough to read Text.
  EXPECT_EQ(query.ParseCondition(kWhere, kWhereContext)->Text, "IS not NULL");
}

TEST_F(SqlExpressionParserTest, RefusesWithMessages) {
  // One character over the limit of 250 that the message names.
  const std::string longText(251, 'q');
  // Messages are compared whole, so a case fixes the wording, the token reported as found and the
  // context. Unary minus is refused as an unexpected symbol, so a negative constant needs a form
  // such as 0 - 1. 3000000000 is above 2147483647, the largest signed 32-bit integer, and 1e999 is
  // beyond the range of a double.
  const struct {
    std::string text;
    std::string message;
    uint8_t permissions = kWhere;
  } cases[] = {
      // Permissions.
      {"a LIKE 'x'",
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in source "
       "columns",
       kSelectList},
      {"a IS NULL",
       "Extended predicate operators (LIKE, BETWEEN, IN, IS NULL) are not allowed in source "
       "columns",
       kSelectList},
      {"?", "Parameters are not allowed in source columns", kSelectList},
      {"SUM(a) > 1", "Aggregate functions are not allowed in WHERE or JOIN clause"},
      {"* = 1", "* (all columns) symbol is not allowed in WHERE or JOIN clause"},
      {"\"t\".* = 1", "* (all columns) symbol is not allowed in WHERE or JOIN clause"},
      // Syntax.
      {"t. = 1",
       "Symbol or string expression expected after table correlation name separator '.', instead "
       "found '=' in WHERE or JOIN clause"},
      {"(a = 1", "Right parentheses expected, instead found '' in WHERE or JOIN clause"},
      {"foo(a) = 1", "Unknown or unexpected function 'foo' found in WHERE or JOIN clause"},
      {"a = )", "Unknown or unexpected symbol ')' found in WHERE or JOIN clause"},
      {"a = -1", "Unknown or unexpected symbol '-' found in WHERE or JOIN clause"},
      {"a IN ()", "Unknown or unexpected symbol ')' found in WHERE or JOIN clause"},
      {"a IN 1", "Expected left parentheses after IN operator, instead found '1' in WHERE or JOIN clause"},
      {"a NOT IN 1", "Expected left parentheses for IN operator, instead found '1' in WHERE or JOIN clause"},
      {"a IN (1", "Expected right parentheses after IN operator, instead found '' in WHERE or JOIN clause"},
      {"a NOT = 1", "Unknown or unexpected symbol '=' in WHERE or JOIN clause"},
      {"a IS 1", "Unknown or unexpected symbol '1' found in WHERE or JOIN clause"},
      {"a BETWEEN 1 OR 2", "Expected AND operator in BETWEEN operator, instead found 'OR' in WHERE or JOIN clause"},
      {"a | b = 1",
       "Second concatenation symbol '|' expected after first concatentation symbol, instead found "
       "'b' in WHERE or JOIN clause"},
      {"COUNT(a = b)",
       "Right parentheses expectedafter aggregate COUNT function argument, instead found '=' in "
       "source columns",
       kSelectList},
      {"Count a",
       "Left parentheses expectedafter aggregate function 'Count', instead found 'a' in source columns",
       kSelectList},
      {"UPPER a = 1", "Left parentheses expectedafter UPPER keyword, instead found 'a' in WHERE or JOIN clause"},
      {"LOWER(a", "Right parentheses expectedafter LOWER function argument, instead found '' in WHERE or JOIN clause"},
      {"SUBSTRING a", "Left parentheses expected after SUBSTRING keyword, instead found 'a' in WHERE or JOIN clause"},
      {"SUBSTRING(a, 1)",
       "FROM keyword expected after first SUBSTRING function argument, instead found ',' in WHERE "
       "or JOIN clause"},
      {"SUBSTRING(a FROM 1 2)",
       "Right parentheses expected after SUBSTRING function arguments, instead found '2' in WHERE "
       "or JOIN clause"},
      {"TRIM(a)",
       "LEADING, TRAILING, or BOTH keyword expected after TRIM keyword, instead found 'a' in WHERE "
       "or JOIN clause"},
      {"TRIM(BOTH 'x' a)",
       "FROM keyword expected after second TRIM function argument, instead found 'a' in WHERE or "
       "JOIN clause"},
      {"EXTRACT(HOUR FROM d)",
       "YEAR, MONTH, or DAY keyword expected after EXTRACT keyword, instead found 'HOUR' in WHERE "
       "or JOIN clause"},
      {"EXTRACT(YEAR d)",
       "FROM keyword expected after second EXTRACT function argument, instead found 'd' in WHERE "
       "or JOIN clause"},
      {"EXTRACT(DAY FROM d", "Right parentheses expected after EXTRACT function arguments, instead found '' in WHERE or JOIN clause"},
      // Values the parser cannot hold.
      {"x = 3000000000", "Invalid numeric constant '3000000000' found in WHERE or JOIN clause"},
      {"x = 1e999", "Invalid numeric constant '1e999' found in WHERE or JOIN clause"},
      {"x = 1.2.3", "Invalid numeric constant '1.2.3' found in WHERE or JOIN clause"},
      {"x = '" + longText + "'", "String constant longer than 250 characters found in WHERE or JOIN clause"},
      // A list element or lower bound with an operand of its own is no
      // constant; chaining it would drop that operand.
      {"x IN (? + ?, 1)",
       "Constant expression expected after IN operator, instead found '+' in WHERE or JOIN clause"},
      {"x NOT BETWEEN a - 1 AND 3",
       "Constant expression expected after NOT BETWEEN operator, instead found '-' in WHERE or "
       "JOIN clause"},
      {"SUBSTRING(x FROM (1+?) FOR 2) = 'a'",
       "FROM argument of SUBSTRING function must be an integer constant in WHERE or JOIN clause"},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    EXPECT_EQ(SqlMessage([&] { ParseShape(query, c.text, c.permissions); }), c.message) << c.text;
    // Markers of a failed parse went with its tree.
    EXPECT_TRUE(query.Params.empty()) << c.text;
  }
}

TEST_F(SqlExpressionParserTest, WhereAndOnConditionsJoinIntoOneBooleanTree) {
  TDataQuery query;
  // Three conditions stand one after another with nothing between them. A call of
  // ParseWhereCondition takes one and leaves the first token of the next one current, so no
  // NextToken is needed between the calls.
  query.SetText("a = 1 OR b = 2 c = 3 flag");
  query.NextToken();
  ExpressionNode* first = query.ParseWhereCondition();
  ExpressionNode* second = query.ParseWhereCondition();
  // The new condition becomes the right child of an AND whose left child is the tree so far. The
  // nodes themselves are kept, so the pointer returned by the first call still names its node.
  EXPECT_EQ(query.Where->Right.get(), second);
  EXPECT_EQ(query.Where->Left.get(), first);
  EXPECT_EQ(Shape(query.Where.get()), "(AND (OR (= a 1) (= b 2)) (= c 3))");
  EXPECT_EQ(SqlMessage([&] { query.ParseWhereCondition(); }),
            "WHERE or JOIN clause must be a boolean expression");
  // The refused condition is already part of Where when the error comes, so a caller that catches
  // the error finds the longer tree.
  EXPECT_EQ(Shape(query.Where.get()), "(AND (AND (OR (= a 1) (= b 2)) (= c 3)) flag)");
}

TEST_F(SqlExpressionParserTest, ClassifiesSelectListItems) {
  // A plain column gets its own name as alias, while * and an aggregate get none. An aggregate
  // over one column keeps that column's name, but SUM(a+b) has no name and counts as an expression
  // as well as an aggregate.
  const struct {
    std::string text;
    std::string name, alias, correlation, expressionText;
    uint8_t aggregate, isExpression;
  } cases[] = {
      {"t.a", "a", "a", "t", "", agNone, 0},
      {"*", "*", "", "", "", agNone, 0},
      {"count(type1num)", "type1num", "", "", "", agCount, 0},
      {"AVG(x.q)", "q", "", "x", "", agAvg, 0},
      {"SUM(a+b)", "", "", "", "SUM(a+b)", agSum, 1},
      {"a || 'x'", "", "", "", "a || 'x'", agNone, 1},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    // The comma ends the item as it would in a real list. The text recorded for an expression
    // stops before the comma and the blank in front of it.
    query.SetText(c.text + " ,");
    query.NextToken();
    TResultDataField column(&query);
    query.ParseResultColumn(column);
    EXPECT_EQ(column.Name, c.name) << c.text;
    EXPECT_EQ(column.Alias, c.alias) << c.text;
    EXPECT_EQ(column.CorrelationName, c.correlation) << c.text;
    EXPECT_EQ(column.ExpressionText, c.expressionText) << c.text;
    EXPECT_EQ(column.Aggregate, c.aggregate) << c.text;
    EXPECT_EQ(column.IsExpression, c.isExpression) << c.text;
    // HasAvg belongs to the query, not to the column, and of these cases only AVG(x.q) sets it.
    EXPECT_EQ(query.HasAvg != 0, c.aggregate == agAvg) << c.text;
    EXPECT_EQ(query.HasExpressionColumns, c.isExpression) << c.text;
  }
}

// Deep or long input gives a clear error or a correct answer, never a stack
// overflow or a hang.
TEST_F(SqlExpressionParserTest, DeepAndLongInput) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The n values take n - 1 commas: inList(3) is x IN (1,1,1).
  auto inList = [&](int n) { return "x IN (" + repeat("1,", n - 1) + "1)"; };
  const int limit = MaxExpressionDepth;
  const std::string tooDeep =
      "Expression nested more than " + std::to_string(limit) + " levels deep in WHERE or JOIN clause";
  // Depth covers tree levels as well as open parentheses. In x = 1+1+...+1 with limit - 2 plus
  // signs there is one level for =, limit - 2 for + and one for the leaf, which makes limit. The
  // eleven lists of 10000 values each stay within the IN limit but add up to 110000 terms, over
  // the 100000 allowed in a statement.
  const struct {
    std::string text;
    std::string message;  // empty: parses
  } cases[] = {
      {repeat("(", limit - 1) + "x" + repeat(")", limit - 1) + " = 1", ""},
      {repeat("(", 10000) + "x" + repeat(")", 10000) + " = 1", tooDeep},
      {repeat("NOT ", 10000) + "x = 1", tooDeep},
      {"x = " + repeat("y = ", 10000) + "1", tooDeep},
      {"x = " + repeat("UPPER(", 10000) + "a", tooDeep},
      {"x = " + repeat("1+", limit - 2) + "1", ""},  // a tree as deep as the limit
      {"x = " + repeat("1+", 10000) + "1", tooDeep},
      {repeat("x = 1 OR ", 10000) + "x = 1", tooDeep},
      {inList(10000), ""},
      {inList(10001), "Maximum number of values (10000) in IN operator exceeded in WHERE or JOIN clause"},
      {repeat(inList(10000) + " OR ", 10) + inList(10000),
       "Maximum number of expression terms (100000) in SQL statement exceeded"},
      {"x = 1" + std::string(1 << 20, ' '), ""},
      {"x = '" + std::string(1 << 20, 'a') + "'", "String constant longer than 250 characters found in WHERE or JOIN clause"},
  };
  for (const auto& c : cases) {
    TDataQuery query;
    if (c.message.empty()) {
      EXPECT_NO_THROW(ParseShape(query, c.text, kWhere)) << c.text.substr(0, 60);
    } else {
      EXPECT_EQ(SqlMessage([&] { ParseShape(query, c.text, kWhere); }), c.message)
          << c.text.substr(0, 60);
    }
  }
}

// The deepest input the parser takes fits a quarter of the default stack,
// also in sanitizer builds; a little deeper is refused, not overflowed
// (runs of "(" between line breaks, as a fuzzer found them).
TEST_F(SqlExpressionParserTest, DeepestAcceptedInputFitsAQuarterOfTheStack) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const int limit = MaxExpressionDepth;
  // Integer division rounds down, so this holds limit / 10 * 10 parentheses, up to 9 fewer than
  // the limit.
  const std::string parens = repeat(repeat("(", 10) + "\n", limit / 10);
  // The texts reach the limit by different routes: parentheses, NOT, function calls, and a chain
  // that grows the tree to the left. With limit - 2 NOTs, the = and its operands supply the last
  // two levels.
  const std::string deepest[] = {
      repeat("(", limit - 1) + "x" + repeat(")", limit - 1) + " = 1",
      repeat("NOT ", limit - 2) + "x = 1",
      "x = " + repeat("UPPER(", limit - 2) + "a" + repeat(")", limit - 2),
      "x = " + repeat("1+", limit - 2) + "1",
  };
  // This is 2 MiB, a quarter of an 8 MiB stack. Parsing, rendering and freeing the tree all happen
  // inside the lambda, so each of them has to fit.
  testing_support::RunWithStack(size_t{2} << 20, [&] {
    for (const std::string& text : deepest) {
      TDataQuery query;
      EXPECT_NO_THROW(ParseShape(query, text, kWhere)) << text.substr(0, 60);
    }
    TDataQuery query;
    // The 30 extra parentheses bring the depth to at least limit + 21; a limit of 256 would give
    // 250 + 30 = 280. As many closing ones follow, so depth is the only reason to refuse the text.
    const std::string tooDeep = parens + repeat("(", 30) + "x" + repeat(")", limit / 10 * 10 + 30) + " = 1";
    EXPECT_EQ(SqlMessage([&] { ParseShape(query, tooDeep, kWhere); }),
              "Expression nested more than " + std::to_string(limit) + " levels deep in WHERE or JOIN clause");
  });
}

}  // namespace
