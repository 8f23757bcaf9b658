/*
 * Checks the walk over expression trees and two questions answered about them: whether a tree
 * holds a column, and whether it refers to one where it counts. Trees are either parsed from a
 * short text or, for the long chain, linked by hand. The visitor's answer at each node steers the
 * walk, and the tests read the order from the collected node texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "sql/data_query.h"
#include "sql/expression_visit.h"
#include "sql/query_nodes.h"
#include "sql/sql_test_support.h"

namespace {

using sqltest::SqlTest;

class ExpressionVisitTest : public SqlTest {
 protected:
  // SetText only loads the text; NextToken has to fetch the first token before ParseCondition can
  // start from it. The caller owns the returned tree, so query_ can parse the next text while an
  // older tree is still in use.
  ExpressionPtr ParseTree(const std::string& text) {
    query_.SetText(text);
    query_.NextToken();
    return query_.ParseCondition(pfPredicates | pfAggregates, kWhereContext);
  }

  TDataQuery query_;
};

// The texts of the visited nodes; a node whose text is in stopAt ends the
// walk, one in leftOnly or skip is followed only into its Left or not at all.
std::string Visited(const ExpressionNode* tree, const std::string& stopAt = "",
                    const std::string& leftOnly = "", const std::string& skip = "",
                    bool* stopped = nullptr) {
  std::string seen;
  const bool s = VisitExpression(tree, [&](const ExpressionNode& n) {
    seen += n.Text + " ";
    if (n.Text == stopAt) return VisitStep::Stop;
    if (n.Text == leftOnly) return VisitStep::LeftOperand;
    if (n.Text == skip) return VisitStep::SkipOperands;
    return VisitStep::Operands;
  });
  if (stopped) *stopped = s;
  return seen;
}

TEST_F(ExpressionVisitTest, VisitsInPrefixOrderAndFollowsTheStepsAsked) {
  const ExpressionPtr tree = ParseTree("(a + b) * (c - d)");
  // Starts as true so that the later check shows the finished walk really reported false.
  bool stopped = true;
  EXPECT_EQ(Visited(tree.get(), "", "", "", &stopped), "* + a b - c d ");
  EXPECT_FALSE(stopped);
  // At "-" the walk goes to c but not to d. Skipping "+" in the next check leaves out both a and b
  // yet still reaches the right side of "*".
  EXPECT_EQ(Visited(tree.get(), "", "-"), "* + a b - c ");
  EXPECT_EQ(Visited(tree.get(), "", "", "+"), "* + - c d ");
  EXPECT_EQ(Visited(tree.get(), "b", "", "", &stopped), "* + a b ");
  EXPECT_TRUE(stopped);
  EXPECT_EQ(Visited(nullptr), "");
}

TEST_F(ExpressionVisitTest, WalksAListOfAnyLengthWithoutRecursing) {
  // An IN list is one chain through Right: as long as the list.
  ExpressionNode head;
  head.Kind = nkConstant;
  // Appends at the end through a pointer, so building the chain needs no recursion either.
  ExpressionNode* tail = &head;
  for (int i = 0; i < 100000; ++i) {
    tail->Right = std::make_unique<ExpressionNode>();
    tail = tail->Right.get();
    tail->Kind = nkConstant;
  }
  // The one column sits in the last of 100001 nodes, so finding it takes a walk over the full
  // chain. Turned back into a constant, it must no longer be found.
  tail->Kind = nkColumn;
  EXPECT_TRUE(HasColumn(&head));
  tail->Kind = nkConstant;
  EXPECT_FALSE(HasColumn(&head));
}

TEST_F(ExpressionVisitTest, ReferencesColumnLooksOnlyAtTestedValuesAndArguments) {
  // A column counts as the tested value or as the argument of UPPER, but not as a LIKE pattern, an
  // IN list entry or the start position of SUBSTRING.
  const std::pair<const char*, bool> cases[] = {
      {"a", true},
      {"NOT a", true},
      {"1 + a", true},
      {"UPPER(a)", true},
      {"a LIKE 'x%'", true},
      {"'x' LIKE a", false},
      {"1 IN (2, a)", false},
      {"SUBSTRING('abc' FROM a)", false},
      {"1 = 2", false},
  };
  // The temporary tree lives until the end of the full expression, long enough for the call that
  // gets a bare pointer to it.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(TDataQuery::ReferencesColumn(ParseTree(text).get()), expected) << text;
}

}  // namespace
