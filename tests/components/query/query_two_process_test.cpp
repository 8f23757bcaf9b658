// Two processes on the journal's tables: A runs queries, B (forked before A
// opens anything) holds the record lock of one row through a table
// component and answers over a pipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "components/table/varnel_table.h"
#include "support/query_fixture.h"
#include "support/child_process.h"

namespace query_test {
namespace {

using testing_support::ChildProcess;

class QueryTwoProcessTest : public QueryTest {
 protected:
  // B: 'e' edits the type1 row numbered 2 and holds its lock ('l'); 'c'
  // cancels and then takes the whole table's lock ('T', or 'F' when A still
  // holds a lock); 'q' ends. Any failure ends B with a code.
  int B(ChildProcess::Channel& ch) {
    TComponent root(nullptr);
    auto* t = new TVarnelTable(&root);
    t->SetDatabaseName("Brevant");
    t->SetTableName("type1.dat");
    t->SetLockRetryCount(1);
    t->SetLockWaitTime(1);
    if (ch.Receive() != 'e') return 2;
    t->Open();
    bool found = false;
    for (t->First(); !t->Eof() && !found; t->Next()) found = t->FieldByName("Type1Num")->AsInteger() == 2;
    if (!found) return 3;
    t->Prior();
    t->Edit();
    ch.Send('l');
    if (ch.Receive() != 'c') return 4;
    t->Cancel();
    bool locked = false;
    try {
      t->Handle()->LockTable();
      locked = true;
      t->Handle()->UnlockTable();
    } catch (const EVarnelEngineError&) {
    }
    ch.Send(locked ? 'T' : 'F');
    if (ch.Receive() != 'q') return 5;
    t->Close();
    return 0;
  }

  std::string Type1Numbers() {
    TVarnelQuery* all = NewQuery("select type1num from type1 order by type1num");
    all->Open();
    const std::string numbers = Column(*all, "type1num");
    all->Close();
    return numbers;
  }
};

TEST_F(QueryTwoProcessTest, ALiveQueryDeletesItsRowsExceptTheOneLockedByTheOtherProcess) {
  const struct {
    const char* sql;
    bool bind;
  } cases[] = {
      {"select * from type1 where type1num < 1000", false},
      {"select * from type1 where type1num < :limit", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directory(DataDir());
    CreateJournalTables(DataDir());
    ChildProcess b([this](ChildProcess::Channel& ch) { return B(ch); });
    ASSERT_TRUE(b.Send('e'));
    ASSERT_EQ(b.Receive(), 'l');

    TVarnelQuery* q = NewQuery(c.sql);
    q->RequestLive = true;
    q->SetLockRetryCount(2);
    if (c.bind) q->ParamByName("limit")->SetAsInteger(1000);
    q->Open();
    EXPECT_EQ(q->Handle()->LockRetryCount, 2);
    std::vector<int> refused;
    while (!q->Eof()) {
      try {
        q->Delete();
      } catch (const EVarnelEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), 10258);
        refused.push_back(q->FieldByName("Type1Num")->AsInteger());
        q->Next();
      }
    }
    // The locked row is met again when a delete at the end falls back on it.
    ASSERT_FALSE(refused.empty());
    for (int n : refused) EXPECT_EQ(n, 2);
    EXPECT_TRUE(q->Handle()->LockedRecords().empty());
    q->Close();

    ASSERT_TRUE(b.Send('c'));
    EXPECT_EQ(b.Receive(), 'T');  // A holds no lock
    ASSERT_TRUE(b.Send('q'));
    EXPECT_EQ(b.Wait(), 0);
    EXPECT_EQ(Type1Numbers(), "2|1000|1001");
  }
}

TEST_F(QueryTwoProcessTest, AQueryWithLocksFailsOnARowLockedElsewhereAndLeavesNothingBehind) {
  ChildProcess b([this](ChildProcess::Channel& ch) { return B(ch); });
  ASSERT_TRUE(b.Send('e'));
  ASSERT_EQ(b.Receive(), 'l');

  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate with locks");
  EXPECT_EQ(EngineErrorCodeOf([&] { q->Open(); }), 10241);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Statement(), nullptr);
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());

  ASSERT_TRUE(b.Send('c'));
  EXPECT_EQ(b.Receive(), 'T');
  ASSERT_TRUE(b.Send('q'));
  EXPECT_EQ(b.Wait(), 0);

  q->Open();  // with the lock gone it runs
  EXPECT_EQ(q->RecordCount(), 5);
}

}  // namespace
}  // namespace query_test
