// Two processes on one journal table: A through the table component and a
// five-row grid link, B (forked before A opens anything) through a table
// component of its own, driven step by step over a pipe.
#include <gtest/gtest.h>

#include <filesystem>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "components/session/database.h"
#include "support/child_process.h"
#include "support/recording_link.h"
#include "table_fixture.h"

namespace {

using testing_support::ChildProcess;

// Moves d to the row whose JNum is n; false when there is none.
bool GoTo(TDataSet& d, int n) {
  // The search starts from the first row each time, so it does not depend on where d stood. When
  // nothing matches, d is left at the end.
  for (d.First(); !d.Eof(); d.Next()) {
    if (d.FieldByName("JNum")->AsInteger() == n) return true;
  }
  return false;
}

// Sets up the table file and a database component in both processes: the fork copies the objects,
// and nothing is opened before it, so that no file handle or lock is shared between A and B.
class TwoProcessTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    ::Session()->SetActive(true);
    std::filesystem::create_directory(dir_.Path("data"));
    testing_support::JournalTableSpec().Create(dir_.Path("data/type1.DAT"));
    db_ = new TVarnelDatabase(root_.get());
    db_->SetDatabaseName("Brevant");
    db_->SetDirectory(dir_.Path("data"));
  }
  void TearDown() override {
    root_.reset();
    ComponentsTest::TearDown();
  }

  TVarnelTable* NewJournal(TComponent* owner) {
    auto* t = new TVarnelTable(owner);
    t->SetDatabaseName("Brevant");
    t->SetTableName("type1.dat");
    // One retry with a short wait lets the attempt on a locked row fail quickly instead of
    // stalling the test.
    t->SetLockRetryCount(1);
    t->SetLockWaitTime(1);
    return t;
  }

  // B: 'e' edits row 2 and holds its lock ('l'); 'p' posts ('P'); 'd'
  // deletes row 3 ('D'); 'q' ends. Any failure ends B with a code.
  static int B(ChildProcess::Channel& ch, TwoProcessTest& self) {
    // B owns its table through a local root, so it is freed when B returns. The return codes 2 to
    // 7 each name the step that went wrong.
    TComponent root(nullptr);
    TVarnelTable* t = self.NewJournal(&root);
    if (ch.Receive() != 'e') return 2;
    t->Open();
    if (!GoTo(*t, 2)) return 3;
    t->Edit();
    t->FieldByName("JText")->SetAsString("changed by B");
    // Sent after Edit has taken the row lock, so when A receives the letter it can rely on the row
    // being locked. The lock stays until the post.
    ch.Send('l');
    if (ch.Receive() != 'p') return 4;
    t->Post();
    ch.Send('P');
    if (ch.Receive() != 'd') return 5;
    if (!GoTo(*t, 3)) return 6;
    t->Delete();
    ch.Send('D');
    if (ch.Receive() != 'q') return 7;
    t->Close();
    return 0;
  }

  FormatSettingsGuard settings_;
  testing_support::TempDir dir_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TVarnelDatabase* db_ = nullptr;
};

TEST_F(TwoProcessTest, LocksAndStaleRowsAcrossProcesses) {
  // The fork has to come first: B then starts with copies of closed components and opens the table
  // only when told to.
  ChildProcess b([this](ChildProcess::Channel& ch) { return B(ch, *this); });

  TVarnelTable* a = NewJournal(root_.get());
  TDataSource* source = new TDataSource(root_.get());
  source->SetDataSet(a);
  TRecordingLink grid;
  grid.SetBufferCount(5);
  grid.SetDataSource(source);
  a->Open();
  // JNum is never set here; the table numbers the rows 1 to 4 as they are inserted, which GoTo
  // relies on later. Four rows fit in the grid's five.
  for (int i = 1; i <= 4; ++i) {
    a->Insert();
    a->FieldByName("JText")->SetAsString("Entry " + std::to_string(i));
    a->FieldByName("JDate")->SetAsString("3/" + std::to_string(i) + "/2025");
    a->FieldByName("Notes")->SetAsString("memo " + std::to_string(i));
    a->Post();
  }
  a->First();
  EXPECT_EQ(grid.Rows("JText"), (std::vector<std::string>{"Entry 1", "Entry 2", "Entry 3", "Entry 4"}));
  EXPECT_EQ(grid.Rows("Notes")[3], "memo 4");

  ASSERT_TRUE(b.Send('e'));
  ASSERT_EQ(b.Receive(), 'l');
  ASSERT_TRUE(GoTo(*a, 2));
  try {
    a->Edit();
    ADD_FAILURE() << "edit of a row locked by B";
  } catch (const EVarnelEngineError& e) {
    // The component's message is the engine's own text behind a prefix with the error number.
    // After the refusal the table must be back in browse state.
    EXPECT_EQ(e.Message, "Varnel Engine Error # 10258 " + e.Errors.front().Message);
    EXPECT_EQ(e.ErrorCode(), 10258);
  }
  EXPECT_EQ(a->State(), dsBrowse);

  ASSERT_TRUE(b.Send('p'));
  ASSERT_EQ(b.Receive(), 'P');
  a->Refresh();
  ASSERT_TRUE(GoTo(*a, 2));
  EXPECT_EQ(a->FieldByName("JText")->AsString(), "changed by B");

  // A has to read row 3 before B deletes it, so that its buffer still holds a row that is gone
  // from the file.
  ASSERT_TRUE(GoTo(*a, 3));
  ASSERT_TRUE(b.Send('d'));
  ASSERT_EQ(b.Receive(), 'D');
  for (const auto& step : {std::function<void()>([&] { a->Edit(); }), std::function<void()>([&] { a->Delete(); })}) {
    try {
      step();
      ADD_FAILURE() << "a stale row was edited or deleted";
    } catch (const EVarnelEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), 8710);
    }
    // Either step may lock the row before it finds that it has changed. The lock must be given
    // back on failure, or it would stay with a row nobody edits.
    EXPECT_TRUE(a->Handle()->LockedRecords().empty());
  }
  a->Refresh();
  std::vector<int> left;
  for (a->First(); !a->Eof(); a->Next()) left.push_back(a->FieldByName("JNum")->AsInteger());
  EXPECT_EQ(left, (std::vector<int>{1, 2, 4}));

  ASSERT_TRUE(GoTo(*a, 4));
  // Deleting a row that is being edited must also release the lock taken by Edit. Three rows were
  // left, so two remain.
  a->Edit();
  a->Delete();
  EXPECT_TRUE(a->Handle()->LockedRecords().empty());
  EXPECT_EQ(a->RecordCount(), 2);

  ASSERT_TRUE(b.Send('q'));
  EXPECT_EQ(b.Wait(), 0);
}

}  // namespace
