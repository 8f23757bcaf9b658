/*
 * Runs SQL statements against small tables made for each test and compares the answers, mostly as
 * lines of values joined by |. MakeTable writes the rows; Run then gives the lines directly, while
 * Prepare followed by Execute gives a cursor for tests that need column names, parameters or a
 * delete. Passing true asks for a live answer, and many tests run a statement both ways because
 * the two must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

#include "engine/format/le_codec.h"
#include "query_fixture.h"

namespace sqltest {
namespace {

using Lines = std::vector<std::string>;

class QueryAggregateTest : public QueryTest {};

TEST_F(QueryAggregateTest, GridOverNullsAndEmptySets) {
  struct Case {
    std::vector<Row> rows;
    const char* expected;  // COUNT(*)|COUNT(x)|SUM|MIN|MAX|AVG
  };
  // COUNT(*) counts rows, the others look only at rows with a value. For NULL and 5 the counts are
  // 2 and 1, and AVG is 5 / 1, not 5 / 2. With no value at all, SUM, MIN, MAX and AVG are NULL,
  // not 0.
  const Case cases[] = {
      {{{nullptr}, {int64_t{5}}}, "2|1|5|5|5|5"},
      {{{int64_t{4}}, {nullptr}}, "2|1|4|4|4|4"},
      {{{nullptr}, {nullptr}}, "2|0|NULL|NULL|NULL|NULL"},
      {{}, "0|0|NULL|NULL|NULL|NULL"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string table = "g" + std::to_string(n++);
    MakeTable(table, {{"x", fcInteger}}, c.rows);
    EXPECT_EQ(Run("select count(*), count(x), sum(x), min(x), max(x), avg(x) from " + table),
              Lines{c.expected})
        << table;
  }
}

TEST_F(QueryAggregateTest, GroupsKeepTheirOwnCountsAndSums) {
  // In group 1, x adds up to 60000 over two values, so its average is 30000. y has the two values
  // 2 and 4, which average 3, although the group has three rows.
  MakeTable("t", {{"k", fcInteger}, {"x", fcSmallInt}, {"y", fcInteger}},
            {{int64_t{1}, int64_t{30000}, nullptr},
             {int64_t{1}, int64_t{30000}, int64_t{2}},
             {int64_t{2}, nullptr, nullptr},
             {int64_t{1}, nullptr, int64_t{4}}});
  // SUM over small integers passes 32767; AVG divides by its own count.
  EXPECT_EQ(Run("select k, sum(x), avg(x), avg(y), count(y), count(*) from t group by k"),
            (Lines{"1|60000|30000|3|2|3", "2|NULL|NULL|NULL|0|1"}));
  // A bare column keeps the first row of its group; column number grouping.
  EXPECT_EQ(Run("select k, y, count(*) from t group by 1"), (Lines{"1|NULL|3", "2|NULL|1"}));
}

TEST_F(QueryAggregateTest, AverageOverManyGroupsMatchesDirectComputation) {
  std::vector<Row> rows;
  std::map<int64_t, std::pair<double, int>> expected;
  // 7919 shares no factor with 20000, so 40000 rows hit each k exactly twice, in scattered order.
  // Rows 1 and 20001 both have k = 7919 and v = 31, so that group must read 7919|31|2.
  for (int64_t i = 0; i < 40000; ++i) {
    const int64_t k = (i * 7919) % 20000;
    const int64_t v = (i * 31) % 1000;
    rows.push_back({k, v});
    expected[k].first += static_cast<double>(v);
    expected[k].second += 1;
  }
  MakeTable("big", {{"k", fcInteger}, {"v", fcInteger}}, rows);
  const Lines got = Run("select k, avg(v), count(v) from big group by k");
  ASSERT_EQ(got.size(), expected.size());
  size_t i = 0;
  // The map runs in ascending k, and the answer is expected in the same order.
  for (const auto& [k, acc] : expected) {
    char line[128];
    std::snprintf(line, sizeof line, "%lld|%.10g|%d", static_cast<long long>(k),
                  acc.first / acc.second, acc.second);
    ASSERT_EQ(got[i++], line);
  }
}

TEST_F(QueryAggregateTest, RefusedShapes) {
  MakeTable("t", {{"a", fcInteger}, {"c", fcInteger}}, {});
  // GROUP BY has to name a plain column of the select list: a is missing from the first list, and
  // column 2 of the second is an aggregate. A null message means that only the word "aggregate" is
  // looked for.
  const std::pair<const char*, const char*> cases[] = {
      {"select count(*) from t group by a",
       "Invalid column name 'a' or table correlation name '' specified in GROUP BY clause"},
      {"select a, count(c) from t group by 2",
       "Invalid column number '2' specified in GROUP BY clause"},
      {"select a, sum(c) from t", "Invalid use of aggregate function for column 'c', the necessary "
                                  "GROUP BY clause is missing"},
      {"select sum(a)+1 from t group by a", nullptr},
      {"select sum(min(a) + max(c)) from t",
       "Invalid use of aggregate function 'min' inside an expression in source columns"},
      {"select a from t order by 2", "Invalid column number '2' specified in ORDER BY clause"},
  };
  for (const auto& [sql, message] : cases) {
    const std::string got = SqlMessage([&] { Prepare(sql); });
    if (message) EXPECT_EQ(got, message) << sql;
    else EXPECT_NE(got.find("aggregate"), std::string::npos) << sql << ": " << got;
  }
  // A DISTINCT index keys the row number and at most 15 columns.
  std::string distinct = "select distinct a";
  // The first a and 14 more make the 15 that pass; the next statement has 16.
  for (int i = 1; i < 15; ++i) distinct += ", a";
  EXPECT_NO_THROW(Prepare(distinct + " from t"));
  EXPECT_EQ(SqlMessage([&] { Prepare(distinct + ", a from t"); }),
            "Maximum number of columns (15) in DISTINCT clause exceeded");
  // Aggregate columns are found by alias only: grouping is by the column c.
  MakeTable("u", {{"c", fcInteger}}, {{int64_t{1}}, {int64_t{1}}, {int64_t{2}}});
  EXPECT_EQ(Run("select count(c), c from u group by c"), (Lines{"2|1", "1|2"}));
}

class QueryStoredValuesTest : public QueryTest {
 protected:
  // Puts value into field name of physical record r on disk, past the
  // engine's checks: what an older program could store.
  void PatchFloat(const std::string& table, uint32_t r, const std::string& name, double value) {
    int64_t at = -1;
    std::string path;
    {
      // The block ends the table object before the file is opened for writing; only the path and
      // the position are carried out of it.
      TDataFile t;
      t.SetFileName(dir_.Path(table));
      t.Open();
      path = t.GetFullFileName(dir_.Path(table));
      // One byte stands in front of the value in the record, so the value starts at offset + 1.
      // The parameter record in the last test is laid out the same way.
      for (const FieldDescriptor& f : t.PhysicalFields())
        if (f.name == name) at = t.RecordPosition(r) + f.offset + 1;
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_GE(at, 0) << name;
    uint8_t bytes[8];
    le::PutF64(bytes, value);
    // Opening for reading as well keeps the content; output alone would empty the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    ASSERT_TRUE(file.good());
  }
};

// No write takes a NaN or an infinity today, but a table an older program
// wrote may hold one: the answer copies it as the table holds it, as a live
// answer would show it, instead of failing the whole statement.
TEST_F(QueryStoredValuesTest, ANaNOrAnInfinityAnOlderProgramStoredIsAnsweredAsStored) {
  MakeTable("old", {{"k", fcInteger}, {"f", fcFloat}, {"t", fcTimestamp}},
            {{int64_t{1}, 1.5, 86400000.0}, {int64_t{1}, 2.5, 172800000.0}, {int64_t{2}, 3.5, 259200000.0}});
  // Record numbers start at 1, so this replaces the 2.5 of the second row.
  PatchFloat("old", 2, "f", std::nan(""));
  PatchFloat("old", 3, "t", -std::numeric_limits<double>::infinity());
  // The answer to select * has an id in front that is not among the fields given above. The -inf
  // sorts before the other timestamps, and the NaN turns the sum and average of group 1 into NaN,
  // while group 2 keeps 3.5.
  const std::pair<const char*, Lines> cases[] = {
      {"select * from old", {"1|1|1.5|86400000", "2|1|nan|172800000", "3|2|3.5|-inf"}},
      {"select f, t from old order by t", {"3.5|-inf", "1.5|86400000", "nan|172800000"}},
      {"select distinct k, f from old", {"1|1.5", "1|nan", "2|3.5"}},
      {"select k, sum(f), avg(f) from old group by k", {"1|nan|nan", "2|3.5|3.5"}},
  };
  for (const auto& [sql, expected] : cases) EXPECT_EQ(Run(sql), expected) << sql;
}

// A NaN (kept from an older program's file) is equal to nothing and unequal
// to everything, itself included: <> is = inverted, with an index on the
// column or without, in a live answer or a result table.
TEST_F(QueryStoredValuesTest, ANaNIsUnequalToEveryValueItselfIncluded) {
  std::vector<Row> rows;
  for (int i = 0; i < 20; ++i)
    rows.push_back({i % 6 == 5 ? std::nan("") : static_cast<double>(i)});  // 3 NaN, one 0
  // With NaN at i = 5, 11 and 17 there are 17 numbers. The condition x <> 0 takes 16 of them and
  // the 3 NaN, 19 in all, while x >= 0 is false for a NaN and leaves 17.
  const std::pair<const char*, const char*> cases[] = {
      {"x <> 0", "19"}, {"not (x = 0)", "19"}, {"x <> x", "3"},
      {"x = x", "17"},  {"x >= 0", "17"},       {"x not in (0, 1)", "18"},
  };
  for (bool indexed : {false, true}) {
    const std::string table = indexed ? "indexed" : "plain";
    MakeTable(table, {{"x", fcFloat}}, rows,
              indexed ? std::vector<std::vector<uint16_t>>{{1}} : std::vector<std::vector<uint16_t>>{});
    for (const auto& [where, count] : cases) {
      const std::string sql = "select x from " + table + " where " + where;
      // The three runs must agree on each condition: a count by an aggregate, the rows of a result
      // table and the rows of a live answer.
      EXPECT_EQ(Run("select count(*) from " + table + " where " + where), Lines{count}) << sql;
      EXPECT_EQ(std::to_string(Run(sql).size()), count) << sql;
      EXPECT_EQ(std::to_string(Run(sql, true).size()), count) << "live: " << sql;
    }
  }
}

class QueryOverflowTest : public QueryTest {};

// A step beyond its type's range makes the whole value NULL, not just the
// step (whose NULL would count as 0 in the next one); a NULL field still
// counts as 0. A condition over such a value sees a NULL.
TEST_F(QueryOverflowTest, AnOverflowAnywhereMakesTheValueNullAndANullFieldCountsAsZero) {
  MakeTable("ord", {{"prod", fcInteger}, {"y", fcFloat}, {"d", fcDate},
                    {"total", fcInteger, 0, fsNone, "", "prod * 100000000 + 5"}},
            {{int64_t{55}, 2.0, int64_t{730121}, nullptr}, {nullptr, nullptr, nullptr, nullptr}});
  // 55 * 100000000 is 5500000000, above 2147483647, and 2.0 * 1E308 exceeds the largest double,
  // about 1.8E308. 730121 + 2147483000 is 2148213121, also too large, and subtracting the same
  // number again does not bring the date back. SUM skips the NULL of row 1 and adds only the 5 of
  // row 2.
  const std::pair<const char*, Lines> values[] = {
      {"select id, prod * 100000000 from ord", {"1|NULL", "2|0"}},
      {"select id, prod * 100000000 + 5 from ord", {"1|NULL", "2|5"}},
      {"select id, y * 1E308 * 10 from ord", {"1|NULL", "2|0"}},
      {"select id, y * 1E308 / 1E308 from ord", {"1|NULL", "2|0"}},
      {"select id, d + 2147483000 - 2147483000 from ord", {"1|NULL", "2|0"}},
      {"select id, total from ord", {"1|NULL", "2|5"}},
      {"select sum(prod * 100000000 + 5) from ord", {"5"}},
  };
  for (const auto& [sql, expected] : values) EXPECT_EQ(Run(sql), expected) << sql;
  // A comparison with NULL is false and NOT makes it true, so row 1 is missing from the first
  // answer and alone in the second. It must not match = 0 either, since an overflow is not read as
  // 0.
  const std::pair<const char*, Lines> conditions[] = {
      {"prod * 100000000 + 5 > 0", {"2"}},
      {"not (prod * 100000000 + 5 > 0)", {"1"}},
      {"prod * 100000000 + 5 is null", {"1"}},
      {"y * 1E308 / 1E308 = 0", {"2"}},
      {"total is null", {"1"}},
  };
  for (const auto& [where, expected] : conditions) {
    const std::string sql = std::string("select id from ord where ") + where;
    EXPECT_EQ(Run(sql), expected) << sql;
    EXPECT_EQ(Run(sql, true), expected) << "live: " << sql;
  }
}

class QueryCalculatedTest : public QueryTest {};

TEST_F(QueryCalculatedTest, CalculatedFieldsAreComputedWhenRead) {
  MakeTable("c",
            {{"a", fcInteger},
             {"name", fcString, 10},
             {"total", fcInteger, 0, fsNone, "", "a * 2 + 1"},
             {"shout", fcString, 10, fsNone, "", "UPPER(name) || '!'"},
             {"big", fcBoolean, 0, fsNone, "", "a > 2"},
             {"broken", fcInteger, 0, fsNone, "", "nosuch + 1"},
             {"summed", fcInteger, 0, fsNone, "", "SUM(a)"}},
            {{int64_t{1}, std::string("ab"), nullptr, nullptr, nullptr, nullptr, nullptr},
             {int64_t{3}, std::string("cd"), nullptr, nullptr, nullptr, nullptr, nullptr}});
  // For a = 1 and 3, total is 3 and 7. In the self-join only x.a = 3 meets a y.total, that of the
  // row with a = 1, where big is false. The left join therefore keeps that pair and gives x.a = 1
  // a NULL partner.
  const std::pair<const char*, Lines> cases[] = {
      {"select a, total, shout, big from c", {"1|3|AB!|F", "3|7|CD!|T"}},
      {"select a from c where total > 5", {"3"}},
      {"select a from c where shout like 'C%' and big = true", {"3"}},
      {"select sum(total) from c", {"10"}},
      {"select x.a from c x, c y where y.total = x.a", {"3"}},
      {"select x.a, y.a from c x left join c y on y.total = x.a and y.big = false",
       {"1|NULL", "3|1"}},
      // Texts that do not compile read empty.
      {"select broken, summed from c", {"NULL|NULL", "NULL|NULL"}},
  };
  for (const auto& [sql, rows] : cases) {
    EXPECT_EQ(Run(sql), rows) << sql;
    // Statements with an aggregate are not run live. The column name summed does not match, as no
    // parenthesis follows "sum" there.
    if (std::string(sql).find("sum(") == std::string::npos) {
      EXPECT_EQ(Run(sql, true), rows) << "live: " << sql;
    }
  }
}

class QueryNamingTest : public QueryTest {};

TEST_F(QueryNamingTest, ColumnNames) {
  const std::string longName(30, 'n');
  MakeTable("type1", {{"type1num", fcInteger}, {"category", fcString, 20}, {"a", fcInteger},
                      {longName, fcInteger}},
            {});
  // Among repeated plain columns the last one keeps the bare name, while of two Count(*) the first
  // does. The long alias has 36 characters and only the last 30 are kept, so a to f fall away.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"select category, count(type1num) from type1 group by category",
       {"category", "Count Of type1num"}},
      {"select count(*) as n from type1", {"n"}},
      {"select count(*), count(*) from type1", {"Count(*)", "Count(*)_1"}},
      {"select a, a, a from type1", {"a_1", "a_2", "a"}},
      {"select a + 1, sum(a) from type1 group by 1", {"Expression", "Sum Of a"}},
      {"select a as abcdefghijklmnopqrstuvwxyz0123456789 from type1",
       {"ghijklmnopqrstuvwxyz0123456789"}},
  };
  for (const auto& [sql, names] : cases) {
    auto q = Prepare(sql);
    TDataFile* cursor = nullptr;
    ASSERT_EQ(q->Execute(cursor), 0);
    EXPECT_EQ(Names(*cursor), names) << sql;
  }
  // A suffix behind a 30-character base keeps the base's right end.
  auto q = Prepare("select " + longName + ", " + longName + " from type1");
  TDataFile* cursor = nullptr;
  ASSERT_EQ(q->Execute(cursor), 0);
  // Of the 30 characters, 28 remain to make room for "_1".
  EXPECT_EQ(Names(*cursor)[0], longName.substr(2) + "_1");
}

class QueryJournalTest : public QueryTest {
 protected:
  void SetUp() override {
    // The auto-increment replaces the 0 given for type1num, so the rows get 1, 2 and 3 in the
    // order written. Rows 1 and 3 share a date and a category, which gives the sorting and
    // grouping tests a tie.
    MakeTable("type1",
              {{"type1num", fcInteger, 0, fsAutoInc, ""}, {"journaldate", fcDate},
               {"category", fcString, 20}, {"JournalName", fcString, 250}},
              {{int64_t{0}, int64_t{700000}, std::string("fish"), std::string("b")},
               {int64_t{0}, int64_t{699999}, std::string("care"), std::string("a")},
               {int64_t{0}, int64_t{700000}, std::string("fish"), std::string("c")}},
              {{2}});
    MakeTable("type2", {{"duedate", fcDate}, {"done", fcBoolean}, {"what", fcString, 10}},
              {{int64_t{5}, int64_t{0}, std::string("x")},
               {int64_t{3}, int64_t{1}, std::string("y")},
               {int64_t{1}, int64_t{0}, std::string("z")}});
  }
};

TEST_F(QueryJournalTest, StatementsOfTheJournal) {
  EXPECT_EQ(Run("select * from type1 order by journaldate"),
            (Lines{"2|699999|care|a", "1|700000|fish|b", "3|700000|fish|c"}));
  EXPECT_EQ(Run("select * from type2 where done=false order by duedate"),
            (Lines{"3|1|F|z", "1|5|F|x"}));
  auto q = Prepare("select category, count(type1num) from type1 group by category");
  TDataFile* cursor = nullptr;
  ASSERT_EQ(q->Execute(cursor), 0);
  EXPECT_EQ(Names(*cursor), (std::vector<std::string>{"category", "Count Of type1num"}));
  EXPECT_EQ(Rows(*cursor), (Lines{"care|1", "fish|2"}));
}

TEST_F(QueryJournalTest, LiveAnswerDeletesThroughItsCursor) {
  {
    auto q = Prepare("select * from type1 where type1num < 1000", true);
    TDataFile* cursor = nullptr;
    ASSERT_EQ(q->Execute(cursor), 0);
    // The delete reaches type1 only if the cursor runs over the table itself and not over a copied
    // answer.
    ASSERT_TRUE(q->Live);
    std::vector<uint8_t> rec(static_cast<size_t>(cursor->GetRecordSize()));
    // After First, GetNextRecord reads record 1 and makes it the current one, which is the record
    // DeleteRecord then removes.
    cursor->First();
    ASSERT_EQ(cursor->GetNextRecord(rec.data()), 0);
    cursor->DeleteRecord();
    EXPECT_EQ(cursor->GetRecordCount(), 2);
  }
  EXPECT_EQ(Run("select type1num from type1"), (Lines{"2", "3"}));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(QueryJournalTest, ConditionsMeetTheColumnType) {
  MakeTable("n", {{"i", fcInteger}, {"s", fcSmallInt}},
            {{int64_t{5}, int64_t{5}}, {int64_t{6}, int64_t{6}}, {nullptr, nullptr}}, {{1}});
  // A fraction is not rounded to fit the integer column: i = 5.5 finds nothing, and i > 5.5 starts
  // at 6. <> and NOT IN invert = and IN and so take in the NULL row, while <, > and BETWEEN leave
  // it out. The form 0 - 0.5 is needed because the parser takes no unary minus.
  const std::pair<const char*, Lines> cases[] = {
      {"select i from n where i = 5.5", {}},
      {"select i from n where i <> 5.5", {"5", "6", "NULL"}},
      {"select i from n where i > 5.5", {"6"}},
      {"select i from n where i >= 5.5", {"6"}},
      {"select i from n where i < 5.5", {"5"}},
      {"select i from n where i <= 0 - 0.5", {}},
      {"select i from n where i > 0 - 0.5", {"5", "6"}},
      {"select s from n where s < 70000", {"5", "6"}},
      {"select s from n where s > 70000", {}},
      {"select i from n where i in (5.5, 6)", {"6"}},
      {"select i from n where i not in (5.5)", {"5", "6", "NULL"}},
      {"select i from n where i between 4.5 and 5.5", {"5"}},
      {"select i from n where 5 = i", {"5"}},
      {"select i from n where i = null", {"NULL"}},
      {"select i from n where 1 = 2", {}},
      {"select count(*), sum(i) from n where false", {"0|NULL"}},
  };
  for (const auto& [sql, rows] : cases) EXPECT_EQ(Run(sql), rows) << sql;
  for (const auto& [sql, rows] : cases) {
    if (std::string(sql).find("count") != std::string::npos) continue;
    EXPECT_EQ(Run(sql, true), rows) << "live: " << sql;
  }
}

TEST_F(QueryJournalTest, DoubledQuotesInTextsStandForOneQuote) {
  MakeTable("q", {{"name", fcString, 10}},
            {{std::string("it's")}, {std::string("its")}, {std::string("it''s")}});
  // Four quotes in a row stand for two characters, so 'it''''s' finds only the third value.
  // Wildcards work on the text after the doubling is undone, and a * at the end of an = text
  // matches a prefix as % does in LIKE.
  const std::pair<const char*, Lines> cases[] = {
      {"select name from q where name = 'it''s'", {"it's"}},
      {"select name from q where name <> 'it''s'", {"its", "it''s"}},
      {"select name from q where name = 'it''''s'", {"it''s"}},
      {"select name from q where name like 'it''s'", {"it's"}},
      {"select name from q where name like 'it''%'", {"it's", "it''s"}},
      {"select name from q where name like '%''s'", {"it's", "it''s"}},
      {"select name from q where name = 'it''*'", {"it's", "it''s"}},
      {"select name from q where name in ('x', 'it''s')", {"it's"}},
      {"select name from q where name not in ('it''s', 'its')", {"it''s"}},
      {"select name || 'x''y' from q where name = 'its'", {"itsx'y"}},
  };
  for (const auto& [sql, rows] : cases) {
    EXPECT_EQ(Run(sql), rows) << sql;
    EXPECT_EQ(Run(sql, true), rows) << "live: " << sql;
  }
}

TEST_F(QueryJournalTest, PrefixMatchesAndParameters) {
  EXPECT_EQ(Run("select JournalName from type1 where category = 'fi*'"), (Lines{"b", "c"}));
  EXPECT_EQ(Run("select JournalName from type1 where category like 'fi%'"), (Lines{"b", "c"}));
  EXPECT_EQ(Run("select JournalName from type1 where category like 'f_sh'"), (Lines{"b", "c"}));
  auto q = Prepare("select JournalName from type1 where type1num < ? and category like ?");
  // The record is laid out by hand, one byte of 1 and then the value for each parameter. The
  // integer takes 1 + 4 bytes, so the string starts at offset 5 and takes 1 + 5 more, 11 in all.
  // The bytes 3, 0, 0, 0 are the number 3, low byte first.
  ParamRecord p;
  p.Count = 2;
  FieldDescriptor a;
  a.type = fcInteger;
  a.storageSize = 4;
  a.offset = 0;
  FieldDescriptor b;
  b.type = fcString;
  b.storageSize = 5;
  b.offset = 5;
  p.Descriptors = {a, b};
  p.Record = {1, 3, 0, 0, 0, 1, 'f', '%', 0, 0, 0};
  // Parameters are set before Execute. The pattern f% matches rows 1 and 3, and type1num < 3
  // leaves row 1, whose JournalName is b.
  EXPECT_EQ(q->SetParams(p), 0);
  TDataFile* cursor = nullptr;
  ASSERT_EQ(q->Execute(cursor), 0);
  EXPECT_EQ(Rows(*cursor), (Lines{"b"}));
}

}  // namespace
}  // namespace sqltest
