/*
 * Checks how the lexer cuts SQL text into tokens and how it reports a quote, bracket or comment
 * left open. Tokens runs a SqlLexer to its end and writes the whole token list as one string for
 * the table to compare. The later tests cover length limits, the last of them through a full parse
 * of a SELECT statement.
 */
#include "sql/parse/sql_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/sql_test_support.h"

namespace {

using sqltest::SqlMessage;
using sqltest::SqlTest;

// Tokens as "kind:text", kinds by name for the five named ones and as the
// character otherwise; an error ends the list as "!" + its message.
std::string Tokens(const std::string& text) {
  SqlLexer lexer;
  lexer.SetText(text);
  std::string out;
  try {
    // The cap keeps a lexer that never reaches tkEnd from looping forever; such a run ends in
    // "..." and matches no expected list.
    for (int i = 0; i < 64; ++i) {
      const uint8_t kind = lexer.NextToken();
      if (kind == tkEnd) return out + "end";
      switch (kind) {
        case tkSymbol: out += "sym:"; break;
        case tkString: out += "str:"; break;
        case tkInteger: out += "int:"; break;
        case tkFloat: out += "flt:"; break;
        default: out += std::string(1, static_cast<char>(kind)) + ":"; break;
      }
      out += lexer.TokenText() + " ";
    }
  } catch (const EVarnelEngineError&) {
    // Tokens read before the error stay in the list, and the message comes from the session, not
    // from the exception.
    return out + "!" + CurrentEngineSession()->Message;
  }
  return out + "...";
}

class SqlLexerTest : public SqlTest {};

TEST_F(SqlLexerTest, CutsTextIntoTokens) {
  // A number ends at the first character that cannot belong to it, so 12abc gives 12 and abc. A
  // zero byte ends the text even inside the given length.
  const struct {
    std::string text;
    std::string tokens;
  } cases[] = {
      {"SELECT/**/*FROM t", "sym:SELECT *:* sym:FROM sym:t end"},
      {"SELECT/*all*/*FROM t", "sym:SELECT *:* sym:FROM sym:t end"},
      {"/* a * b */x", "sym:x end"},
      // One comment per token: the second comment's slash is a token.
      {"/*a*//*b*/x", "/:/ *:* sym:b *:* /:/ sym:x end"},
      {"'it''s'", "str:it's end"},
      {"\"a\"\"b\" [c''d]", "str:a\"b str:c''d end"},
      {"[Order Details]x", "str:Order Details sym:x end"},
      {"[a]]", "str:a ]:] end"},
      {"12 12.5 1E5 1.5e-3", "int:12 flt:12.5 flt:1E5 flt:1.5e-3 end"},
      {"5-1", "int:5 -:- int:1 end"},
      {"1e+5+2", "flt:1e+5 +:+ int:2 end"},
      {"IN (1,2)", "sym:IN (:( int:1 ,:, int:2 ):) end"},
      {"12abc _x1 1_x", "int:12 sym:abc sym:_x1 int:1 sym:_x end"},
      {"a.b<>#", "sym:a .:. sym:b <:< >:> #:# end"},
      {"\xE9t\xE9 \t\r\n", "sym:\xE9t\xE9 end"},
      {"", "end"},
      {std::string("x\0y", 3), "sym:x end"},
      {"'abc", "!Missing single quote after 'abc' in SQL statement"},
      {"x \"ab", "sym:x !Missing double quote after 'ab' in SQL statement"},
      {"[ab", "!Missing right bracket after 'ab' in SQL statement"},
      {"'", "!Missing single quote after '' in SQL statement"},
      {"x /* y", "sym:x !Missing ending comment slash and asterisk in SQL statement"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST_F(SqlLexerTest, EndRepeatsAndTextsAreCut) {
  SqlLexer lexer;
  const std::string longName(300, 'n');
  lexer.SetText(longName);
  EXPECT_EQ(lexer.NextToken(), tkSymbol);
  EXPECT_EQ(lexer.TokenText(), std::string(255, 'n'));
  EXPECT_EQ(lexer.FullTokenText(), longName);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lexer.NextToken(), tkEnd);
    EXPECT_EQ(lexer.TokenText(), "");
  }
}

// The select-list expression text is cut out of the statement: 255
// characters pass, 256 are refused.
TEST_F(SqlLexerTest, ExpressionTextUpTo255Characters) {
  // One digit and 127 times "+1" make 1 + 254 = 255 characters.
  std::string exact = "1";
  while (exact.size() < 255) exact += "+1";
  ASSERT_EQ(exact.size(), 255u);
  TDataQuery query;
  // Neither the blank before the comma nor the line break inside the second expression goes into
  // the recorded text.
  sqltest::Parse(query, "SELECT " + exact + " , b\r\n+c FROM t");
  EXPECT_EQ(query.Columns[0]->ExpressionText, exact);
  EXPECT_EQ(query.Columns[1]->ExpressionText, "b+c");

  TDataQuery longer;
  // One more digit in front makes 256.
  EXPECT_EQ(SqlMessage([&] { sqltest::Parse(longer, "SELECT 1" + exact + " FROM t"); }),
            "Source column expression exceeds maximum expression length of 255 characters");
}

}  // namespace
