// The statement's callbacks through the query: the session's password
// request for an encrypted source, and progress reports that can stop a run.
#include <gtest/gtest.h>

#include "classlib/password_dialog_model.h"
#include "engine/file_session.h"
#include "support/query_fixture.h"

namespace query_test {
namespace {

class QueryEventsTest : public QueryTest {
 protected:
  // Creates an encrypted table with one row. The password is listed only while the row is inserted
  // and then removed, so each test starts with a table that it cannot open unasked.
  void SetUp() override {
    QueryTest::SetUp();
    testing_support::TableSchema()
        .Field("Id", fcInteger, 0, fsAutoInc)
        .Field("Name", fcString, 20)
        .Primary({1})
        .Encrypt("Zelvo")
        .Create(DataDir() + "/secret.DAT");
    GetEngineSession()->AddPassword("Zelvo");
    {
      testing_support::EngineRows rows(DataDir() + "/secret.DAT");
      // Gives only field 2; the autoincrement Id is left out.
      rows.Insert({{2, "hidden"}});
    }
    GetEngineSession()->RemoveAllPasswords();
  }
};

// Types the password and presses OK.
class TypingRunner : public TPasswordDialogRunner {
 public:
  // Plays the user: types, presses OK and counts the runs. The OK handler lists the password, so
  // the open can go on after this returns.
  int RunModal(TPasswordDialogModel& Model) override {
    ++runs;
    Model.SetEditText("Zelvo");
    Model.OKButtonClick();
    return kPasswordDialogOk;
  }
  int runs = 0;
};

TEST_F(QueryEventsTest, AnEncryptedSourceOpensThroughThePasswordDialog) {
  TypingRunner runner;
  TScopedPasswordDialogRunner installed(&runner);
  TVarnelQuery* q = NewQuery("select name from secret order by name");
  q->Open();
  // One run is enough: the added password is found when the source is tried again.
  EXPECT_EQ(runner.runs, 1);
  EXPECT_EQ(Column(*q, "name"), "hidden");
}

TEST_F(QueryEventsTest, AHandlerThatSaysTryAgainWithoutAddingAPasswordEndsWithThePasswordError) {
  int asked = 0;
  ::Session()->OnPassword = [&](TObject*, bool& Continue) {
    ++asked;
    // The handler would say yes 99 times. The limit only keeps the test from hanging should the
    // query go on asking.
    Continue = asked < 100;  // would ask on and on
  };
  TVarnelQuery* q = NewQuery("select name from secret order by name");
  EXPECT_EQ(EngineErrorCodeOf([&] { q->Open(); }), 10498);
  // After an answer that added no password the question is not repeated, and the open ends with
  // the password error.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());

  ::Session()->OnPassword = [&](TObject* Sender, bool& Continue) {
    // The sender is the session itself, so the handler can add the password to the list that the
    // retry will search.
    static_cast<TVarnelSession*>(Sender)->AddPassword("Zelvo");
    Continue = true;
  };
  q->Open();
  EXPECT_EQ(Column(*q, "name"), "hidden");
}

TEST_F(QueryEventsTest, ProgressReachesTheHandlerWithTheStatementAsSenderAndAnAbortEndsTheRun) {
  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate");
  std::vector<int32_t> records;
  void* sender = nullptr;
  bool senderIsStatement = true;
  q->OnQueryProgress = [&](void* Sender, int32_t Record, uint16_t Percent, bool& Abort) {
    senderIsStatement = senderIsStatement && Sender == q->Statement();
    sender = Sender;
    records.push_back(Record);
    EXPECT_LE(Percent, 100);
    // Asks for the stop at record 2 but keeps an abort that was already set when the handler was
    // called.
    Abort = Abort || Record == 2;
  };
  q->Open();
  EXPECT_NE(sender, nullptr);
  EXPECT_TRUE(senderIsStatement);
  EXPECT_EQ(records, (std::vector<int32_t>{1, 2}));
  // The run ends after record 2, and the two rows already written stay as the open result.
  EXPECT_EQ(q->RecordCount(), 2);
  EXPECT_FALSE(q->Statement()->OnQueryProgress);  // handed over for the run only

  q->Close();
  // The handlers append to the same vector, so the first run's records must go before the second
  // run is compared.
  records.clear();
  q->OnQueryProgress = [&](void*, int32_t Record, uint16_t, bool&) { records.push_back(Record); };
  q->Open();
  EXPECT_EQ(records, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(q->RecordCount(), 5);
}

}  // namespace
}  // namespace query_test
