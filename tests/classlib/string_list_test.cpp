/*
 * Checks how a string list turns into text and back, when it reports changes, and what Assign
 * copies. Text and SetText are not exact inverses: several line endings are accepted, but CR LF is
 * what comes out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/string_list.h"
#include "dataset_fixture.h"

namespace {

TEST(StringList, TextEndsEveryLineWithCrLf) {
  TStringList list;
  list.Add("one");
  list.Add("");
  list.Add("three");
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
}

TEST(StringList, SettingTextSplitsAtCrLfLfOrCr) {
  // A final line ending closes the last line and adds no empty one, so "a\r\nb\r\n" gives two
  // lines. CR LF counts as one break, but "\n\r" counts as two and leaves an empty line between.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(StringList, AnUpdateBracketFiresOneChangeAtTheLastEnd) {
  TStringList list;
  int changes = 0;
  list.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &list);
    ++changes;
  };
  list.Add("x");
  EXPECT_EQ(changes, 1);
  {
    TStringListUpdate outer(list);
    list.BeginUpdate();
    list.Clear();
    list.Add("select * from type1");
    // The inner bracket closes while the outer is still open, so the count must stay at 1 here.
    list.EndUpdate();
    list.Add("order by journaldate");
    EXPECT_EQ(changes, 1);
  }
  EXPECT_EQ(changes, 2);
  {
    TStringListUpdate nothing(list);
  }
  EXPECT_EQ(changes, 2);
}

TEST(StringList, AssignCopiesTheLinesOfAnotherList) {
  TStringList a;
  a.SetText("x\r\ny");
  TStringList b;
  b.Add("old");
  b.Assign(&a);
  EXPECT_EQ(b.Lines(), a.Lines());
  EXPECT_EQ(ErrorOf([&] { b.Strings(2); }), "List index out of bounds (2)");
}

}  // namespace
