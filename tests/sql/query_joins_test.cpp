/*
 * Joins over three small tables are checked against rows worked out by hand, and the same tables
 * then serve tests of progress reports, temporary files, locks and results kept in memory. SetUp
 * builds the tables before each test, and the fixture's Prepare, Run and Rows turn a statement
 * into text rows such as "a1|b1". A cursor belongs to its query, so a test that calls Execute
 * itself reads the rows while the query object still lives. Several checks depend on where a block
 * ends, because destroying the query is the step under test.
 */
#include <gtest/gtest.h>

#include "engine/file_session.h"
#include "engine/varnel_engine_error.h"
#include "query_fixture.h"

namespace sqltest {
namespace {

using Lines = std::vector<std::string>;

class QueryJoinTest : public QueryTest {
 protected:
  void SetUp() override {
    // MakeTable puts an AutoInc "id" before k here, while b brings its own AutoInc bid, so its
    // index {2} means k as written. The NULL keys in a and b equal nothing, not even each other.
    MakeTable("a", {{"k", fcInteger}, {"v", fcString, 5}},
              {{int64_t{1}, std::string("a1")},
               {int64_t{2}, std::string("a2")},
               {nullptr, std::string("an")}});
    // Default texts and an AutoInc field on the joined side.
    MakeTable("b",
              {{"bid", fcInteger, 0, fsAutoInc, ""}, {"k", fcInteger},
               {"w", fcString, 5, fsNone, "dflt"}},
              {{int64_t{0}, int64_t{1}, std::string("b1")},
               {int64_t{0}, int64_t{1}, std::string("b1x")},
               {int64_t{0}, nullptr, std::string("bn")}},
              {{2}});
    // With no rows, e empties every inner or cross join it takes part in; a right join after it
    // still keeps each row of b.
    MakeTable("e", {{"k", fcInteger}}, {});
  }
};

TEST_F(QueryJoinTest, JoinShapes) {
  // The key 1 of a meets two rows of b, key 2 and the NULL key none: hence four rows from the
  // plain left join, two of them filled with NULL. b's default "dflt" must not appear in such
  // filled rows.
  const std::pair<const char*, Lines> cases[] = {
      {"select a.v, b.w from a join b on a.k = b.k", {"a1|b1", "a1|b1x"}},
      {"select a.v, b.w from a, b where b.k = a.k", {"a1|b1", "a1|b1x"}},
      {"select a.v, b.bid, b.w from a left join b on a.k = b.k",
       {"a1|1|b1", "a1|2|b1x", "a2|NULL|NULL", "an|NULL|NULL"}},
      {"select a.v from a left join b on a.k = b.k where b.k is null", {"a2", "an"}},
      {"select a.v, b.w from a left join b on a.k = b.k and a.v = 'a2'",
       {"a1|NULL", "a2|NULL", "an|NULL"}},
      {"select a.v, b.w from a left join b on a.k = b.k and b.w = 'b1x'",
       {"a1|b1x", "a2|NULL", "an|NULL"}},
      {"select a.v, b.w from a left join b on a.k = b.k or b.w = 'bn'",
       {"a1|b1", "a1|b1x", "a1|bn", "a2|bn", "an|bn"}},
      {"select b.w, a.v from a right join b on a.k = b.k", {"b1|a1", "b1x|a1", "bn|NULL"}},
      {"select a.v, b.w from a right join b on b.w = 'b1'",
       {"a1|b1", "a2|b1", "an|b1", "NULL|b1x", "NULL|bn"}},
      {"select a.v, e.k, b.w from a, e right join b on a.k = b.k",
       {"NULL|NULL|b1", "NULL|NULL|b1x", "NULL|NULL|bn"}},
      {"select a.v, e.k, b.w from a join e on a.k = e.k right join b on b.k = a.k",
       {"NULL|NULL|b1", "NULL|NULL|b1x", "NULL|NULL|bn"}},
      {"select x.v, a.v, b.w from a left join b on a.k = b.k right join a x on x.v = a.v",
       {"a1|a1|b1", "a1|a1|b1x", "a2|a2|NULL", "an|an|NULL"}},
      {"select a.v, x.v, b.w from a, a x right join b on x.v = 'a1' and a.k = 2 and b.w = 'b1'",
       {"a2|a1|b1", "NULL|NULL|b1x", "NULL|NULL|bn"}},
      {"select a.v, b.w, x.v from a right join b on a.k = b.k left join a x on x.k = b.k",
       {"a1|b1|a1", "a1|b1x|a1", "NULL|bn|NULL"}},
      {"select a.v, e.k from e, a", {}},
      {"select a.v from e left join a on e.k = a.k", {}},
      {"select a.v, b.w from a, b where a.k = 1 or b.w = 'bn'",
       {"a1|b1", "a1|b1x", "a1|bn", "a2|bn", "an|bn"}},
      {"select a.v, b.w from a left join b on a.k = b.k and 1 = 2",
       {"a1|NULL", "a2|NULL", "an|NULL"}},
      {"select count(*) from a, b where a.k = b.k", {"2"}},
      {"select x.v, y.v from a x join a y on x.k < y.k", {"a1|a2"}},
  };
  for (const auto& [sql, rows] : cases) {
    // None of the statements has ORDER BY, so both sides are sorted before comparing; repeated
    // rows still count.
    Lines got = Run(sql);
    std::sort(got.begin(), got.end());
    Lines want = rows;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << sql;
  }
}

TEST_F(QueryJoinTest, OneJoinConditionPerTable) {
  // Both equalities link a to b, and the second one is refused at Prepare, before any row is read.
  EXPECT_EQ(SqlMessage([&] { Prepare("select * from a, b where a.k = b.k and a.v = b.w"); }),
            "Internal join error - table correlation name is target of multiple join conditions "
            "in WHERE or JOIN clause");
}

class QueryResourceTest : public QueryJoinTest {};

TEST_F(QueryResourceTest, ProgressAndAbort) {
  std::vector<std::pair<int32_t, uint16_t>> events;
  auto run = [&](const std::string& sql, int abortAt) {
    events.clear();
    auto q = Prepare(sql);
    q->OnQueryProgress = [&](void* sender, int32_t n, uint16_t percent, bool& abort) {
      EXPECT_EQ(sender, q.get());
      events.emplace_back(n, percent);
      // The count starts at 1, so an abortAt of 0 lets the run finish.
      if (n == abortAt) abort = true;
    };
    TDataFile* cursor = nullptr;
    EXPECT_EQ(q->Execute(cursor), 0);
    return Rows(*cursor);
  };
  EXPECT_EQ(run("select v from a", 0), (Lines{"a1", "a2", "an"}));
  // The percentage is cut, not rounded: 2 of 3 rows gives 66.
  EXPECT_EQ(events, (std::vector<std::pair<int32_t, uint16_t>>{{1, 33}, {2, 66}, {3, 100}}));
  // The row being reported when abort is set stays in the answer, and no further event follows.
  EXPECT_EQ(run("select v from a", 2), (Lines{"a1", "a2"}));
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(QueryResourceTest, TemporaryFilesAndLocks) {
  // A failed prepare leaves no result file; a closed statement neither.
  SqlMessage([&] { Prepare("select nothere from a"); });
  EXPECT_TRUE(TempFiles().empty());
  {
    auto q = Prepare("select v from a");
    // The result files exist after Prepare, without any Execute, and go when q is destroyed at the
    // end of this block.
    EXPECT_EQ(TempFiles().size(), 2u);  // data and index file
  }
  EXPECT_TRUE(TempFiles().empty());
  // WITH LOCKS: released after an error raised during the run.
  {
    auto q = Prepare("select a.v from a, a x where a.v > 5 with locks");
    TDataFile* cursor = nullptr;
    EXPECT_THROW((void)q->Execute(cursor), EVarnelEngineError);
  }
  // q is destroyed by now; a lock it had left on a would make this second table object's LockTable
  // throw.
  TDataFile other;
  other.SetFileName(dir_.Path("a"));
  other.Open();
  EXPECT_NO_THROW(other.LockTable());
  other.UnlockTable();
}

TEST_F(QueryResourceTest, IntoMemoryThenFromMemory) {
  {
    auto q = Prepare("select v into memory r from a where k = 2");
    TDataFile* cursor = nullptr;
    ASSERT_EQ(q->Execute(cursor), 0);
  }
  // The query that filled r is gone, so the memory table has to outlive it.
  EXPECT_EQ(Run("select * from memory r"), Lines{"a2"});
  EXPECT_NE(SqlMessage([&] { Prepare("select v into a from a"); }).find("source table"), std::string::npos);
}

}  // namespace
}  // namespace sqltest
