// The numbers of new entries: the counters of "defaults.dat", drawn under
// the counter row's lock, and what a counter that cannot be drawn leaves.
#include "app/journal_fixture.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "app/entries/next_number.h"
#include "app/forms/main_form.h"
#include "support/child_process.h"

using app_testing::JournalTest;
using app_testing::StoredCounter;
using app_testing::StoredRows;
using testing_support::ChildProcess;

namespace {

TEST_F(JournalTest, ACounterHandsOutItsNumberAndStoresTheNextZeroOrEmptyCountingAs1000) {
  struct Case {
    int stored;  // -1: empty
    int drawn;
    int next;
  };
  for (const Case& c : {Case{0, 1000, 1001}, Case{-1, 1000, 1001}, Case{999, 999, 1000},
                        Case{1000, 1000, 1001}, Case{4711, 4711, 4712}}) {
    SCOPED_TRACE(c.stored);
    TVarnelTable* defaults = Module().DefaultsTable;
    defaults->Open();
    defaults->Edit();
    TField* counter = defaults->FieldByName("NextType3Num");
    if (c.stored < 0) {
      counter->Clear();
    } else {
      counter->SetAsInteger(c.stored);
    }
    defaults->Post();
    EXPECT_EQ(DrawNextNumber(*defaults, "NextType3Num"), c.drawn);
    EXPECT_EQ(StoredCounter(3), c.next);
    EXPECT_EQ(StoredCounter(1), 1000);  // the other kinds keep theirs
  }
}

TEST_F(JournalTest, AClosedCounterTableIsOpenedToDrawAndStaysOpen) {
  ASSERT_FALSE(Module().DefaultsTable->Active());
  EXPECT_EQ(DrawNextNumber(*Module().DefaultsTable, "NextType2Num"), 1000);
  EXPECT_TRUE(Module().DefaultsTable->Active());
  EXPECT_EQ(DrawNextNumber(*Module().DefaultsTable, "NextType2Num"), 1001);
}

// Adds journal entries through components of this process's own, one each
// time the parent sends 'a' (answered by 'k'), each numbered as New numbers
// it, until any other byte. Both tables stay open throughout, so each draw
// starts from a view of the counter row that the other process has changed
// since.
int AddEntriesOnRequest(ChildProcess::Channel& channel, const std::string& data) {
  channel.Receive();  // the tables exist
  StartDataAccessComponents();
  int code = 0;
  try {
    TVarnelTable defaults(nullptr);
    TVarnelTable journal(nullptr);
    for (TVarnelTable* table : {&defaults, &journal}) table->SetDatabaseName(data);
    defaults.SetTableName("defaults.dat");
    journal.SetTableName("type1.dat");
    defaults.Open();
    journal.Open();
    channel.Send('r');
    while (channel.Receive() == 'a') {
      journal.Insert();
      journal.FieldByName("Type1Num")->SetAsInteger(DrawNextNumber(defaults, "NextType1Num"));
      journal.Post();
      channel.Send('k');
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "adder: %s\n", error.what());
    code = 1;
  }
  EndDataAccessComponents();
  return code;
}

class TwoInstancesTest : public JournalTest {
 protected:
  TwoInstancesTest() : JournalTest(false) {}
};

// Fault: the counter was read before the row was locked, so two instances
// adding by turns drew the same numbers.
TEST_F(TwoInstancesTest, TwoProcessesAddingByTurnsDrawOneHundredDifferentNumbers) {
  const std::string data = folder_.path().toStdString() + "/data";
  auto adder = [&](ChildProcess::Channel& channel) { return AddEntriesOnRequest(channel, data); };
  ChildProcess first(adder);
  ChildProcess second(adder);
  StartJournal();
  module_.reset();
  EndDataAccessComponents();
  for (ChildProcess* child : {&first, &second}) child->Send('c');
  for (ChildProcess* child : {&first, &second}) ASSERT_EQ(child->Receive(), 'r');
  for (int i = 0; i < 100; ++i) {
    ChildProcess& child = i % 2 == 0 ? first : second;
    child.Send('a');
    ASSERT_EQ(child.Receive(), 'k') << "entry " << i;
  }
  for (ChildProcess* child : {&first, &second}) child->Send('q');
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);

  StartDataAccessComponents();
  TVarnelTable reader(nullptr);
  reader.SetDatabaseName(data);
  reader.SetTableName("type1.dat");
  reader.Open();
  std::set<int> numbers;
  int rows = 0;
  for (reader.First(); !reader.Eof(); reader.Next(), ++rows) {
    numbers.insert(reader.FieldByName("Type1Num")->AsInteger());
  }
  EXPECT_EQ(rows, 100);
  EXPECT_EQ(numbers.size(), 100u);
  EXPECT_EQ(*numbers.begin(), 1000);
  EXPECT_EQ(*numbers.rbegin(), 1099);
}

// Fault: a counter that could not be drawn left the new row inserted
// without its number, and the next save posted it.
TEST_F(TwoInstancesTest, ACounterRowLockedElsewhereGivesOneErrorBoxAndNoRow) {
  const std::string data = folder_.path().toStdString() + "/data";
  ChildProcess holder([&](ChildProcess::Channel& channel) {
    channel.Receive();  // the tables exist
    StartDataAccessComponents();
    {
      TVarnelTable defaults(nullptr);
      defaults.SetDatabaseName(data);
      defaults.SetTableName("defaults.dat");
      defaults.Open();
      defaults.Edit();  // holds the counter row's lock
      channel.Send('r');
      channel.Receive();
      defaults.Cancel();
    }
    EndDataAccessComponents();
    return 0;
  });
  StartJournal();
  holder.Send('c');
  ASSERT_EQ(holder.Receive(), 'r');

  TMainForm form;
  form.show();
  form.PersonButClick();
  form.findChild<QPushButton*>("NewBut")->click();  // an unscripted dialog fails the test
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Module().Type1Table->State(), dsBrowse);
  EXPECT_EQ(Module().DefaultsTable->State(), dsBrowse);
  EXPECT_EQ(form.NextAction(), "None");
  form.SaveData();
  EXPECT_TRUE(StoredRows("type1.dat").empty());

  holder.Send('q');
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(StoredCounter(1), 1000);
}

}  // namespace
