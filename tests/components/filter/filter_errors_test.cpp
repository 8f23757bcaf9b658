// Filter texts the compiler refuses, each with its clear error, and the
// limits that keep a blob readable and the stack safe.
#include "filter_test_support.h"
#include "engine/expr/expression_node.h"

#include <string>

namespace {

using namespace filter_test;

// Feeds the compiler texts it must refuse and compares the exact message, then probes its limits
// from both sides. The limits are the length of a text constant, the total blob size and the
// nesting depth. CompileError returns the message, or an empty string when the text is accepted,
// so a text that wrongly compiles fails the comparison as well. The accepted texts next to a limit
// are read back by the engine, which shows that compiler and reader agree on it.
TEST(FilterErrors, EachFaultyTextRaisesItsMessage) {
  Fields fields;
  // Errors come from different stages: reading characters, parsing, and fitting constants to their
  // field. A token is quoted in the message as it was written, so 'x' appears with its own quotes
  // inside the message's quotes. NOT takes no second NOT directly after it, and a second "=" is
  // left over after a complete comparison.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Qty # 5", "Invalid filter expression character: '#'"},
      {"Name = 'abc", "Unterminated string constant"},
      {"[Name = 'a'", "Unterminated field name"},
      {"()", "Expression expected but ')' found"},
      {"Qty =", "Expression expected but nothing found"},
      {"(Qty = 5", "')' expected but nothing found"},
      {"(Qty = 5 Name", "')' expected but 'Name' found"},
      {"(Qty = 5 'x'", "')' expected but ''x'' found"},
      {"Qty = 5)", "Filter expression incorrectly terminated"},
      {"Qty = 1 = 2", "Filter expression incorrectly terminated"},
      {"not not Done", "Filter expression incorrectly terminated"},
      {"Qty", "Field 'Qty' is not of type Boolean"},
      {"5", "Incorrectly formed filter expression"},
      {"'a' = 'b'", "Incorrectly formed filter expression"},
      {"(Qty = 1) = 2", "Incorrectly formed filter expression"},
      {"Qty > NULL", "NULL only allowed with '=' and '<>'"},
      {"Small = 40000", "Constant out of range"},
      {"W = -1", "Constant out of range"},
      {"Price = '99999999999999'", "Constant out of range"},
      {"Memo = 'x'", "Field 'Memo' cannot be used in a filter expression"},
      {"Nope = 1", "Field 'Nope' not found"},
      {"[Journal Date] = '31/31/2000'", "'31/31/2000' is not a valid date"},
      {"Qty = 'abc'", "'abc' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CompileError(fields, c.text), c.message);
  }
}

// A zero byte inside the text would end it early for the cursor's reader.
TEST(FilterErrors, AZeroByteInsideTheTextIsRefused) {
  Fields fields;
  // The length is given because a string made from the literal alone would end at the zero byte.
  // 19 is 7 characters, the zero and 11 more.
  EXPECT_EQ(CompileError(fields, std::string("Qty = 1\0 or Qty = 2", 19)),
            "Invalid filter expression character: '#0'");
  // Inside quotes the zero is refused too, with the same message.
  EXPECT_EQ(CompileError(fields, std::string("Name = 'a\0b'", 12)),
            "Invalid filter expression character: '#0'");
}

TEST(FilterErrors, TextConstantsUpTo254CharactersAreCarriedWhole) {
  Fields fields;
  // The longest text that is accepted; one character more is tested below.
  const std::string longest(254, 'x');
  EXPECT_EQ(ReadBack(fields, Compile(fields, "Name = '" + longest + "'")), "(= Name '" + longest + "')");
  // The star is not part of the carried text, so 254 characters and a star still fit and give a
  // prefix length of 254.
  EXPECT_EQ(ReadBack(fields, Compile(fields, "Name = '" + longest + "*'")),
            "(=/254 Name '" + longest + "')");
  for (const std::string& text : {"Name = '" + std::string(255, 'x') + "'",
                                  "Name = '" + std::string(300, 'x') + "'"}) {
    EXPECT_EQ(CompileError(fields, text), "Text constant longer than 254 characters in filter expression");
  }
}

TEST(FilterErrors, AConditionWhoseBlobWouldPass65535BytesIsRefused) {
  Fields fields;
  // Groups of 50 comparisons keep the nesting well inside the depth limit.
  std::string text = "Name = '" + std::string(250, 'a') + "'";
  // Six groups are added, which makes 301 comparisons. Their texts alone need 301 * 251 = 75551
  // bytes with terminators, more than the 16-bit size and offsets of a blob can express.
  while (text.size() < 70000) {
    std::string group = "Name = '" + std::string(250, 'b') + "'";
    // Starts at 1 because the group already holds its first comparison.
    for (int i = 1; i < 50; ++i) group += " or Name = '" + std::string(250, 'c') + "'";
    text += " or (" + group + ")";
  }
  EXPECT_EQ(CompileError(fields, text), "Filter expression too large (more than 65535 bytes)");
}

// Builds the message from the engine's constant, so the tests follow when the limit changes.
std::string TooDeep() {
  return "Filter expression nested more than " + std::to_string(MaxExpressionDepth) + " levels deep";
}

TEST(FilterErrors, NestingBeyondTheEnginesDepthIsRefusedWithoutExhaustingTheStack) {
  Fields fields;
  const std::string tooDeep = TooDeep();
  // The parentheses are never closed, yet the depth is what must be reported: the check has to act
  // on the way down, before the end of the text is reached.
  EXPECT_EQ(CompileError(fields, std::string(100000, '(')), tooDeep);
  std::string ands = "Qty = 1";
  // A chain without parentheses also nests, since each further AND takes the tree so far as its
  // operand.
  for (int i = 1; i < 100000; ++i) ands += " and Qty = 1";
  EXPECT_EQ(CompileError(fields, ands), tooDeep);
  std::string ors = "Done";
  for (int i = 1; i < 100000; ++i) ors += " or Done";
  EXPECT_EQ(CompileError(fields, ors), tooDeep);
}

TEST(FilterErrors, TheDeepestAcceptedConditionIsReadByTheEngine) {
  Fields fields;
  // n comparisons ANDed are n + 1 levels deep.
  std::string text = "Qty = 1";
  // Gives MaxExpressionDepth - 1 comparisons, exactly as many levels as allowed. One more must be
  // refused.
  for (int i = 1; i < MaxExpressionDepth - 1; ++i) text += " and Qty = 1";
  EXPECT_NE(ReadBack(fields, Compile(fields, text)), "malformed");
  EXPECT_EQ(CompileError(fields, text + " and Qty = 1"), TooDeep());
  // A boolean field alone grows by one level when written.
  std::string bools = "Done";
  // MaxExpressionDepth fields form a tree of just the allowed depth, but each becomes a comparison
  // in the blob, which adds the level that breaks the limit.
  for (int i = 1; i < MaxExpressionDepth; ++i) bools += " and Done";
  EXPECT_EQ(CompileError(fields, bools), TooDeep());
  const size_t depth = static_cast<size_t>(MaxExpressionDepth);
  // Parentheses leave no node in the tree, so this many of them still yield a single comparison.
  std::string parens = std::string(depth, '(') + "Done" + std::string(depth, ')');
  EXPECT_EQ(ReadBack(fields, Compile(fields, parens)), "(= Done 65535)");
}

}  // namespace
