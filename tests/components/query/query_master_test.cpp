// A query whose DataSource is a master table: its unbound parameters follow
// the master's current record, and it runs again when the master moves.
#include <gtest/gtest.h>

#include "classlib/dataset/data_source.h"
#include "components/table/varnel_table.h"
#include "support/query_fixture.h"

namespace query_test {
namespace {

// Pairs a master table over type1.dat with a query on type2 whose :category the fixture leaves
// without a value, and checks when the query runs again and which value it then uses. The master's
// current record reaches the query through source_, so the tests move, edit, close or swap the
// master and read the answer from detail_. runs_ counts executions across these steps, and a test
// compares it with a count taken earlier. The components are created with root_ as their owner,
// and the master has to be opened before the query takes a value from it.
class QueryMasterTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    master_ = new TVarnelTable(root_.get());
    master_->SetDatabaseName("Brevant");
    master_->SetTableName("type1.dat");
    source_ = new TDataSource(root_.get());
    source_->SetDataSet(master_);
    detail_ = NewQuery("select * from type2 where category = :category order by activitydate");
    detail_->SetDataSource(source_);
    // Every run of the statement reports its first row once.
    detail_->OnQueryProgress = [this](void*, int32_t record, uint16_t, bool&) { runs_ += record == 1 ? 1 : 0; };
  }

  TVarnelTable* master_ = nullptr;
  TDataSource* source_ = nullptr;
  TVarnelQuery* detail_ = nullptr;
  int runs_ = 0;
};

TEST_F(QueryMasterTest, RunsAgainOnEveryMasterMoveWithTheMastersValue) {
  master_->Open();
  detail_->Open();
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Clean glass|Test water");  // master row 1: Water
  EXPECT_FALSE(detail_->ParamByName("category")->Bound());
  const struct {
    const char* category;
    const char* rows;
  } moves[] = {{"Plants", "Trim plants"}, {"Feeding", "Buy food"}, {"Water", "Clean glass|Test water"}};
  // The baseline is taken after the opening, so the test assumes nothing about how often Open runs
  // the statement. From here each Next must add exactly one run; an extra run caused by reading
  // the answer would show up in the following pass.
  int expectedRuns = runs_;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.category);
    master_->Next();
    ++expectedRuns;
    EXPECT_EQ(runs_, expectedRuns);
    EXPECT_EQ(detail_->ParamByName("category")->AsString(), m.category);
    EXPECT_EQ(Column(*detail_, "ActivityName"), m.rows);
  }
}

TEST_F(QueryMasterTest, AFieldEditInTheMasterDoesNotRunItAgain) {
  master_->Open();
  detail_->Open();
  master_->Edit();  // the row is read afresh: the detail follows it
  // Counted after Edit, because the fresh read there may itself run the detail. What is measured
  // is the assignment alone.
  const int before = runs_;
  master_->FieldByName("Category")->SetAsString("Plants");
  EXPECT_EQ(runs_, before);
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Clean glass|Test water");
  master_->Cancel();
}

TEST_F(QueryMasterTest, AValueSetByTheProgramStaysBound) {
  master_->Open();
  detail_->ParamByName("category")->SetAsString("Feeding");
  detail_->Open();
  master_->Next();
  master_->Next();
  EXPECT_EQ(detail_->ParamByName("category")->AsString(), "Feeding");
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Buy food");
}

TEST_F(QueryMasterTest, AnUnboundParameterWithoutAMasterFieldIsRefused) {
  master_->Open();
  // The source stays assigned, so the new name is looked up among the master's fields. That is why
  // the error below speaks of a field and not of a parameter without a value.
  detail_->SQL().Clear();
  detail_->SQL().Add("select * from type2 where category = :nofield");
  EXPECT_EQ(DatabaseErrorOf([&] { detail_->Open(); }), "Field 'nofield' not found");
  EXPECT_FALSE(detail_->Active());
  EXPECT_EQ(detail_->Database(), nullptr);
}

TEST_F(QueryMasterTest, FollowsANewSourceOrANewMasterAtOnce) {
  // A second cursor on the same file, standing on another row than master_, so the detail's answer
  // tells which of the two it follows.
  auto* other = new TVarnelTable(root_.get());
  other->SetDatabaseName("Brevant");
  other->SetTableName("type1.dat");
  other->Open();
  other->Next();  // Plants
  auto* otherSource = new TDataSource(root_.get());
  otherSource->SetDataSet(other);
  master_->Open();  // Water
  detail_->Open();
  detail_->SetDataSource(otherSource);
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Trim plants");
  // The query keeps its source here; the change of dataset has to reach it through otherSource.
  otherSource->SetDataSet(master_);
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Clean glass|Test water");
}

TEST_F(QueryMasterTest, ClosingAndOpeningTheMasterRunsTheDetailAgain) {
  master_->Open();
  detail_->Open();
  master_->Last();  // Plants
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Trim plants");
  const int before = runs_;
  master_->Close();
  master_->Open();  // back on its first row: Water
  EXPECT_GT(runs_, before);
  EXPECT_EQ(Column(*detail_, "ActivityName"), "Clean glass|Test water");
}

}  // namespace
}  // namespace query_test
