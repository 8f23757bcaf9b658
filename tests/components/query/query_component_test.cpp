// The query component's own rules: the SQL list and its parameters, form
// data, the prepared state, failed opens that leave nothing behind, lock
// settings, where result tables lie and editing a result.
#include <gtest/gtest.h>

#include <unistd.h>

#include "classlib/dataset/data_source.h"
#include "classlib/string_list.h"
#include "platform/file_system.h"
#include "support/query_fixture.h"

namespace query_test {
namespace {

class QueryComponentTest : public QueryTest {
 protected:
  // The query is closed and holds nothing: no statement, no database and
  // no result file.
  void ExpectNothingHeld(TVarnelQuery& q) {
    // Used after a failed open as well as after a close, because both must end in the same state.
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Prepared());
    EXPECT_EQ(q.Statement(), nullptr);
    EXPECT_EQ(q.Database(), nullptr);
    EXPECT_EQ(q.DBFlags(), 0);
    EXPECT_TRUE(TmpFiles(PrivDir()).empty());
  }
};

TEST_F(QueryComponentTest, AnEmptySqlListIsRefusedAtOpen) {
  TVarnelQuery* q = NewQuery();
  EXPECT_EQ(DatabaseErrorOf([&] { q->Open(); }), "No SQL statement available");
  ExpectNothingHeld(*q);
}

TEST_F(QueryComponentTest, FailedOpensLeaveTheQueryClosedHoldingNothing) {
  // An unfinished statement and an unknown column give the same code, while a missing table gives
  // its own.
  const struct {
    const char* sql;
    int code;
  } cases[] = {
      {"select * from", 11949},
      {"select nothere from type1 order by journaldate", 11949},
      {"select * from missing order by x", 11010},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TVarnelQuery* q = NewQuery(c.sql);
    EXPECT_EQ(EngineErrorCodeOf([&] { q->Open(); }), c.code);
    ExpectNothingHeld(*q);
    // Changing the list replaces the failed statement on the same component. If the failed open
    // had kept a database or a result file, this second open would start from leftovers.
    q->SQL().Clear();
    q->SQL().Add("select * from type1 order by journaldate");
    q->Open();  // the same component opens afterwards
    EXPECT_EQ(q->RecordCount(), 5);
    q->Close();
    ExpectNothingHeld(*q);
  }
}

TEST_F(QueryComponentTest, ThePreparedStateLastsFromOpenToCloseAndCannotChangeWhileOpen) {
  TVarnelQuery* q = NewQuery("select * from type1");
  // On a closed query, preparing by hand is refused; Open does it.
  EXPECT_EQ(DatabaseErrorOf([&] { q->SetPrepared(true); }), "Cannot perform this operation on a closed dataset");
  q->Open();
  EXPECT_TRUE(q->Prepared());
  ASSERT_NE(q->Statement(), nullptr);
  EXPECT_EQ(DatabaseErrorOf([&] { q->SetPrepared(false); }), "Cannot perform this operation on an open dataset");
  EXPECT_EQ(DatabaseErrorOf([&] { q->Unprepare(); }), "Cannot perform this operation on an open dataset");
  // Both refusals must leave the open query as it was, so it is still active and Close can
  // unprepare it.
  EXPECT_TRUE(q->Active());
  q->Close();
  EXPECT_FALSE(q->Prepared());
  EXPECT_EQ(q->Statement(), nullptr);
}

TEST_F(QueryComponentTest, WithoutParamCheckTheTextKeepsItsMarkersAndTheParametersStay) {
  TVarnelQuery* q = NewQuery();
  // Has to be switched off before the text is added, because the markers are rewritten as soon as
  // the list changes.
  q->ParamCheck = false;
  q->SQL().Add("select * from type1 where a = :a");
  // Text joins the lines of the list and ends each one with CR LF, the last one too.
  EXPECT_EQ(q->Text(), "select * from type1 where a = :a\r\n");
  EXPECT_EQ(q->ParamCount(), 0);
}

TEST_F(QueryComponentTest, ANewTextKeepsTheValuesOfSameNamedParametersAndClosesTheQuery) {
  TVarnelQuery* q = NewQuery("select * from type1 where type1num < :limit and category <> :cat");
  q->ParamByName("limit")->SetAsInteger(1000);
  q->ParamByName("cat")->SetAsString("Water");
  q->Open();
  // Three rows lie below 1000; "Water change" drops out because its category is the excluded one.
  EXPECT_EQ(Column(*q, "JournalName"), "New plant|Second plant");

  TStringList other;
  other.Add("select * from type1");
  other.Add("where type1num < :limit");
  // The new text has only :limit, so "cat" goes away, while "limit" keeps its value and its bound
  // state.
  q->SetSQL(other);
  EXPECT_FALSE(q->Active());
  ASSERT_EQ(q->ParamCount(), 1);
  EXPECT_EQ(q->Params().At(0)->AsInteger(), 1000);
  EXPECT_TRUE(q->Params().At(0)->Bound());
  q->Open();
  // The value 1000 was not set again, yet the filter still works. "Water change" is back because
  // the category condition is gone.
  EXPECT_EQ(Column(*q, "JournalName"), "Water change|New plant|Second plant");

  q->SetSQL(other);  // the same text: nothing happens
  EXPECT_TRUE(q->Active());
}

TEST_F(QueryComponentTest, AssigningParamsCopiesTheValuesOfExactNamesakesOnly) {
  TVarnelQuery* q = NewQuery("select * from type1 where type1num < :limit and category = :cat");
  TVarnelParams given;
  given.CreateParam(ftInteger, "limit", ptUnknown)->SetAsInteger(7);
  given.CreateParam(ftString, "CAT", ptUnknown)->SetAsString("Water");
  given.CreateParam(ftString, "other", ptUnknown)->SetAsString("x");
  // The pointer is kept to show below that SetParams fills the existing parameter instead of
  // building a new list.
  TVarnelParam* limit = q->ParamByName("limit");
  q->SetParams(given);
  EXPECT_EQ(q->ParamCount(), 2);
  EXPECT_EQ(q->ParamByName("limit"), limit);  // the list itself stays
  EXPECT_EQ(limit->AsInteger(), 7);
  // "CAT" differs from "cat" in case, so its string type and value are not copied. "other" has no
  // namesake and adds nothing to the count of 2.
  EXPECT_EQ(q->ParamByName("cat")->DataType(), ftUnknown);
}

TEST_F(QueryComponentTest, LoadingRewritesTheMarkersOnlyAndTakesTheParametersFromFormData) {
  TVarnelParams stored;
  stored.CreateParam(ftInteger, "limit", ptInput)->SetAsInteger(1000);
  const TBinaryProperties paramsData = WriteBinaryProperties(stored);
  // Both the parameter list and the query store their bytes under the name "Data", so each set
  // must be read into its own object.
  const TBinaryProperties queryData = {{"Data", {1, 2, 3}}};

  auto* form = new TComponent(root_.get());
  TVarnelQuery* q = nullptr;
  {
    // While this loader exists the form is loading. The query must be created and filled inside
    // the block to take the loading path.
    TComponentLoader load(form);
    q = new TVarnelQuery(form);
    q->SetDatabaseName("Brevant");
    q->SQL().Add("select * from type1 where type1num < :limit");
    EXPECT_EQ(q->Text(), "select * from type1 where type1num < ?\r\n");
    // The marker is already "?" in the text, but the list is still empty: during loading the
    // parameters come from the stored data and not from the names.
    EXPECT_EQ(q->ParamCount(), 0);
    ReadBinaryProperties(q->Params(), paramsData);
    ReadBinaryProperties(*q, queryData);
    load.Finish();
  }
  ASSERT_EQ(q->ParamCount(), 1);
  EXPECT_EQ(q->Params().At(0)->ParamType(), ptInput);
  q->Open();
  // The stored limit of 1000 reaches the statement, which gives three rows instead of five.
  EXPECT_EQ(q->RecordCount(), 3);
  q->Close();

  // The opaque image is written back unchanged and dropped with the text.
  ASSERT_TRUE(q->SQLBinary().has_value());
  EXPECT_EQ(WriteBinaryProperties(*q).at("Data"), (std::vector<uint8_t>{1, 2, 3}));
  // The image belongs to the old text, so a changed list must drop it, and nothing is left to
  // write.
  q->SQL().Add("and category = 'Water'");
  EXPECT_FALSE(q->SQLBinary().has_value());
  EXPECT_TRUE(WriteBinaryProperties(*q).empty());
}

TEST_F(QueryComponentTest, LockSettingsReachTheStatementAndTheOpenCursorAtOnce) {
  TVarnelQuery* q = NewQuery("select * from type1 where type1num < 1000");
  q->RequestLive = true;
  q->SetLockRetryCount(3);
  q->SetLockWaitTime(7);
  // Values set before the open have to reach both the statement and the cursor made by it.
  q->Open();
  EXPECT_EQ(q->Statement()->LockRetryCount, 3);
  EXPECT_EQ(q->Handle()->LockRetryCount, 3);
  EXPECT_EQ(q->Handle()->LockWaitTime, 7);
  // Setting them again on the open query must change both objects at once, without a new open.
  q->SetLockRetryCount(9);
  q->SetLockWaitTime(20);
  EXPECT_EQ(q->Statement()->LockRetryCount, 9);
  EXPECT_EQ(q->Statement()->LockWaitTime, 20);
  EXPECT_EQ(q->Handle()->LockRetryCount, 9);
  EXPECT_EQ(q->Handle()->LockWaitTime, 20);
}

TEST_F(QueryComponentTest, ADataSourceLeadingBackToTheQueryIsRefused) {
  TVarnelQuery* q = NewQuery("select * from type1");
  auto* own = new TDataSource(root_.get());
  own->SetDataSet(q);
  // The shortest circle: the source shows the query that would take its parameters from it.
  EXPECT_EQ(DatabaseErrorOf([&] { q->SetDataSource(own); }), "Circular datalinks are not allowed");
  TVarnelQuery* detail = NewQuery("select * from type1");
  detail->SetDataSource(own);
  auto* detailSource = new TDataSource(root_.get());
  detailSource->SetDataSet(detail);
  // The longer circle: q would read from detailSource, which shows detail, which reads from own,
  // which shows q. The check must follow the whole chain, not just the first source.
  EXPECT_EQ(DatabaseErrorOf([&] { q->SetDataSource(detailSource); }), "Circular datalinks are not allowed");
  // A refused source must not be kept, not even for a moment after the error.
  EXPECT_EQ(q->DataSource(), nullptr);
}

TEST_F(QueryComponentTest, ResultTablesLieInThePrivateDirectoryOrTheCurrentOneNeverInTheDatabaseFolder) {
  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate");
  q->Open();
  EXPECT_EQ(TmpFiles(PrivDir()).size(), 4u);  // data, index, BLOB file and rollback journal
  EXPECT_TRUE(TmpFiles(DataDir()).empty());
  q->Close();

  // Without a private directory: the current one (put back at the end).
  testing_support::TempDir current;
  // Restores the working directory in its destructor, so this happens even when a failed ASSERT
  // returns early. It is declared after current and therefore runs before that directory object is
  // destroyed.
  struct BackTo {
    std::string dir = platform::CurrentDirectory();
    ~BackTo() { EXPECT_EQ(::chdir(dir.c_str()), 0); }
  } backTo;
  ASSERT_EQ(::chdir(current.path().c_str()), 0);
  ::Session()->SetPrivateDir("");
  q->Open();
  EXPECT_EQ(TmpFiles(current.path()).size(), 4u);
  EXPECT_TRUE(TmpFiles(DataDir()).empty());
  q->Close();
  EXPECT_TRUE(TmpFiles(current.path()).empty());
}

TEST_F(QueryComponentTest, ADatabaseDirectoryLongerThan255CharactersIsUsedWhole) {
  // The length is split over two folders because a single name on common file systems may have at
  // most 255 bytes; only the whole path goes beyond that.
  const std::string deep = DataDir() + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
  ASSERT_GT(deep.size(), 300u);
  std::filesystem::create_directories(deep);
  Type3Spec().Create(deep + "/type3.DAT");
  {
    testing_support::EngineRows rows(deep + "/type3.DAT");
    rows.Insert({{2, "Deep"}, {6, 3}});
  }
  db_->SetDirectory(deep);
  TVarnelQuery* q = NewQuery("select * from type3 order by resourcename");
  q->Open();
  // The statement gets the full path with a slash added at the end, not one cut at 255 characters.
  EXPECT_EQ(q->Statement()->Directory, deep + "/");
  EXPECT_EQ(Column(*q, "ResourceName"), "Deep");
}

TEST_F(QueryComponentTest, ParametersOfAnUnsupportedTypeOrUnknownNameAreRefused) {
  TVarnelQuery* q = NewQuery("select * from type1 where details = :memo");
  // The type is set by hand, and the refusal comes only at Open, when the parameter is needed.
  q->ParamByName("memo")->SetDataType(ftBlob);
  EXPECT_EQ(DatabaseErrorOf([&] { q->Open(); }), "Field 'memo' is of an unsupported type");
  EXPECT_EQ(DatabaseErrorOf([&] { q->ParamByName("other"); }), "Parameter 'other' not found");
  EXPECT_FALSE(q->Active());
  // The refused open must have let go of the database again.
  EXPECT_EQ(q->Database(), nullptr);
}

TEST_F(QueryComponentTest, AnAnswerThatIsNotLiveIsEditableAndItsEditsStayInTheResult) {
  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate");
  q->Open();
  // RequestLive was not set, so the edits below go to the result table and not to type1.
  ASSERT_TRUE(q->CanModify());
  q->Edit();
  q->FieldByName("JournalName")->SetAsString("Changed");
  q->Post();
  // The first row in date order, "Filter clean", is the current one after Open, so it takes the
  // edit.
  EXPECT_EQ(Column(*q, "JournalName"), "Changed|New plant|Water change|Second plant|Feeding");
  q->Close();
  q->Open();  // the source never saw it
  EXPECT_EQ(Column(*q, "JournalName"), "Filter clean|New plant|Water change|Second plant|Feeding");
  q->Close();

  // An INTO table keeps its rows, edits included, after the close.
  TVarnelQuery* into = NewQuery("select * into kept from type1 order by journaldate");
  into->Open();
  into->Edit();
  into->FieldByName("JournalName")->SetAsString("Kept edit");
  into->Post();
  into->Close();
  // Opens the table file directly: unlike an unnamed result, it must still be there after the
  // close.
  testing_support::EngineRows kept(PrivDir() + "/kept.DAT");
  EXPECT_EQ(kept.Table().GetRecordCount(), 5);
}

}  // namespace
}  // namespace query_test
