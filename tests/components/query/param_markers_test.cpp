// Marker rewriting: ":name" to "?", "::" to ":", quotes respected, the six
// delimiters only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/params/varnel_params.h"
#include "components/query/param_markers.h"

namespace {

struct Rewritten {
  std::string text;
  std::vector<std::string> names;
};

// Takes the text by value because CreateParams rewrites it in place, then returns it with the
// parameter names in list order.
Rewritten Rewrite(std::string text) {
  TVarnelParams list;
  CreateParams(&list, text);
  Rewritten r{text, {}};
  for (int i = 0; i < list.Count(); ++i) r.names.push_back(list.At(i)->Name());
  return r;
}

TEST(ParamMarkers, RewriteTextsAndNameParametersByTheseRules) {
  using Names = std::vector<std::string>;
  // A name runs up to a space, comma, closing bracket, semicolon, CR or LF; "=", a tab and an
  // opening bracket belong to it, so ":a=1" is one name. In ":::y" the first two colons become one
  // and the third starts a marker. An unclosed quote after the colon takes the rest of the text.
  const struct {
    const char* text;
    const char* rewritten;
    Names names;
  } cases[] = {
      {"select * from t where a = :Val and b = 'x:y'", "select * from t where a = ? and b = 'x:y'", {"Val"}},
      {"a = :a or b = :a", "a = ? or b = ?", {"a", "a"}},
      {"f(:a,:b)", "f(?,?)", {"a", "b"}},
      {"in (:a)", "in (?)", {"a"}},
      {"x = :a;", "x = ?;", {"a"}},
      {"x = :a\r\nand y", "x = ?\r\nand y", {"a"}},
      {"x = :a\nand y", "x = ?\nand y", {"a"}},
      {":a=1", "?", {"a=1"}},
      {"x = :a\tor(", "x = ?", {"a\tor("}},
      {"x::y", "x:y", {}},
      {"x:::y", "x:?", {"y"}},
      {"b = \"x:y\" and c = :c", "b = \"x:y\" and c = ?", {"c"}},
      {"x = :'my name' and y", "x = ? and y", {"my name"}},
      {"x = :\"my name\", y", "x = ?, y", {"my name"}},
      {"x = :a'b c' and y", "x = ? and y", {"a'b c'"}},
      {"x = :", "x = ?", {""}},
      {"x = :'", "x = ?", {""}},
      {"no markers at all", "no markers at all", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Rewritten r = Rewrite(c.text);
    EXPECT_EQ(r.text, c.rewritten);
    EXPECT_EQ(r.names, c.names);
  }
}

TEST(ParamMarkers, WithoutAListOnlyTheTextChanges) {
  std::string text = "a = :a and b = :b";
  CreateParams(nullptr, text);
  EXPECT_EQ(text, "a = ? and b = ?");
}

TEST(ParamMarkers, AZeroCharacterEndsTheText) {
  // Builds the zero into the string by length, since a plain literal would end there.
  std::string text = std::string("a = :a", 6) + std::string(1, '\0') + ":b";
  TVarnelParams list;
  CreateParams(&list, text);
  EXPECT_EQ(list.Count(), 1);
  // The marker behind the zero is neither rewritten nor listed, but its characters stay in the
  // text.
  EXPECT_EQ(text, std::string("a = ?") + std::string(1, '\0') + ":b");
}

TEST(ParamMarkers, StripLiteralsRemovesOneQuoteOfEachKindAtEachEnd) {
  // Both kinds can go from one text, as in '"name"', but two quotes of the same kind lose only the
  // outer one. A lone quote is first and last at once and leaves an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"'name'", "name"}, {"\"name\"", "name"}, {"'\"name\"'", "name"}, {"''x''", "'x'"},
      {"'", ""},          {"\"", ""},           {"", ""},                {"'\"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripLiterals(in), out) << in;
}

}  // namespace
