// Parameters through a query: values bound in the engine's stored form,
// repeated names sharing one value, and what one statement cannot carry
// refused by name before anything is narrowed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/query_fixture.h"

namespace query_test {
namespace {

// Opens queries with :name parameters and checks the rows they select, or the error that refuses
// them. A query is built from its text, which yields one parameter for each occurrence of a name;
// the test then sets values, by name or by position, and calls Open, which is where a value that
// cannot be sent is reported. Answers are compared with those of a literal query or with known
// rows of the journal tables. Refused openings must also leave the query inactive.
class QueryParamsTest : public QueryTest {
 protected:
  // The database error of opening q; "" when it opens.
  static std::string OpenError(TVarnelQuery& q) {
    return DatabaseErrorOf([&] { q.Open(); });
  }
};

TEST_F(QueryParamsTest, EachBindableTypeSelectsTheRowsOfTheValueWrittenIntoTheText) {
  {
    // The table goes into the data directory under the name that the last case queries. The inner
    // block ends the writer before any query reads the file.
    testing_support::TableSchema()
        .Field("Id", fcInteger, 0, fsAutoInc)
        .Field("At", fcTime)
        .Primary({1})
        .Create(DataDir() + "/clock.DAT");
    testing_support::EngineRows rows(DataDir() + "/clock.DAT");
    // Field 2 is At, held in milliseconds: 8 * 3600000 = 28800000. The limit 9:00:00 is 32400000,
    // so the case on clock selects the rows of 10 and 12 and leaves out that of 8.
    for (int h : {8, 10, 12}) rows.Insert({{2, h * 3600000}});
  }
  // The two texts of a case differ in the parameter alone, so the literal query supplies the
  // expected rows. Values must agree in meaning, not in form: the BCD case passes 25000 for 2.5, a
  // scale of 10000. With Type1Num holding 1, 2, 1000, 1001 and 3, "< 1000" selects 1, 2 and 3, and
  // "> 2.5" selects 1000, 1001 and 3.
  const struct {
    const char* withParam;
    const char* withValue;
    const char* shown;
    std::function<void(TVarnelParam&)> set;
  } cases[] = {
      {"select * from type1 where category = :p", "select * from type1 where category = 'Water'", "JournalName",
       [](TVarnelParam& p) { p.SetAsString("Water"); }},
      {"select * from type1 where type1num < :p", "select * from type1 where type1num < 1000", "JournalName",
       [](TVarnelParam& p) { p.SetAsSmallInt(1000); }},
      {"select * from type1 where type1num < :p", "select * from type1 where type1num < 1000", "JournalName",
       [](TVarnelParam& p) { p.SetAsInteger(1000); }},
      {"select * from type1 where type1num < :p", "select * from type1 where type1num < 1000", "JournalName",
       [](TVarnelParam& p) { p.SetAsWord(1000); }},
      {"select * from type1 where recordnum = :p", "select * from type1 where recordnum = 2", "JournalName",
       [](TVarnelParam& p) {
         // This case sets the type and the raw bytes itself: {2, 0, 0, 0}, lowest byte first, is
         // the 2 of the literal query.
         p.SetDataType(ftAutoInc);
         const uint8_t two[4] = {2, 0, 0, 0};
         p.SetData(two, 4);
       }},
      {"select * from type2 where done = :p", "select * from type2 where done = false", "ActivityName",
       [](TVarnelParam& p) { p.SetAsBoolean(false); }},
      {"select * from type1 where type1num > :p", "select * from type1 where type1num > 2.5", "JournalName",
       [](TVarnelParam& p) { p.SetAsFloat(2.5); }},
      {"select * from type1 where type1num > :p", "select * from type1 where type1num > 2.5", "JournalName",
       [](TVarnelParam& p) { p.SetAsCurrency(2.5); }},
      {"select * from type1 where type1num > :p", "select * from type1 where type1num > 2.5", "JournalName",
       [](TVarnelParam& p) { p.SetAsBCD(25000); }},
      {"select * from type1 where journaldate < :p", "select * from type1 where journaldate < '1/10/2024'",
       "JournalName", [](TVarnelParam& p) { p.SetAsDate(EncodeDate(2024, 1, 10)); }},
      {"select * from type1 where journaldate < :p", "select * from type1 where journaldate < '1/10/2024'",
       "JournalName", [](TVarnelParam& p) { p.SetAsDateTime(EncodeDate(2024, 1, 10)); }},
      {"select * from clock where at > :p", "select * from clock where at > '9:00:00'", "Id",
       [](TVarnelParam& p) { p.SetAsTime(EncodeTime(9, 0, 0, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withParam);
    TVarnelQuery* byValue = NewQuery(c.withValue);
    byValue->Open();
    const std::string expected = Column(*byValue, c.shown);
    // Without this check, two empty answers would compare equal and prove nothing about the
    // binding.
    EXPECT_FALSE(expected.empty());
    TVarnelQuery* byParam = NewQuery(c.withParam);
    ASSERT_EQ(byParam->ParamCount(), 1);
    c.set(*byParam->ParamByName("p"));
    byParam->Open();
    EXPECT_EQ(Column(*byParam, c.shown), expected);
    // A colon left in the text would mean that a name was not replaced by its question mark.
    EXPECT_EQ(byParam->Text().find(':'), std::string::npos);
  }
}

TEST_F(QueryParamsTest, RepeatedNamesShareTheFirstOnesValue) {
  TVarnelQuery* q = NewQuery("select * from type1 where type1num > :n and type1num < :n + 2");
  ASSERT_EQ(q->ParamCount(), 2);
  EXPECT_EQ(q->Text(), "select * from type1 where type1num > ? and type1num < ? + 2\r\n");
  // The single value serves both places: above 1000 and below 1000 + 2 leaves 1001, one row.
  q->ParamByName("n")->SetAsInteger(1000);  // the second stays without a value
  q->Open();
  EXPECT_EQ(Column(*q, "JournalName"), "Filter clean");
}

TEST_F(QueryParamsTest, AParameterWithoutAValueIsRefusedByName) {
  TVarnelQuery* q = NewQuery("select * from type1 where category = :cat");
  EXPECT_EQ(OpenError(*q), "No value for parameter 'cat'");
  // A refused opening has to give back what it took: the statement, the hold on the database and
  // any temporary file.
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Statement(), nullptr);
  EXPECT_EQ(q->Database(), nullptr);
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());
}

TEST_F(QueryParamsTest, StringsUpTo254CharactersBindAndLongerOnesAreRefusedByName) {
  TVarnelQuery* q = NewQuery("select * from type1 where journalname <> :text");
  // 254 is the longest length accepted. No journal name equals this text, so all five rows pass
  // the <> test, which shows that the value took part in the comparison.
  q->ParamByName("text")->SetAsString(std::string(254, 'x'));
  q->Open();
  EXPECT_EQ(q->RecordCount(), 5);
  q->Close();
  q->ParamByName("text")->SetAsString(std::string(255, 'x'));
  EXPECT_EQ(OpenError(*q), "Parameter 'text' has a value of more than 254 characters");
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(q->Database(), nullptr);
}

TEST_F(QueryParamsTest, ValuesAbove65535BytesTogetherAreRefusedNamingTheOneThatPassesTheLimit) {
  // The names are all different, so each parameter needs a value of its own and none can share
  // another's.
  std::string sql = "select * from type1 where journalname not in (:p0";
  for (int i = 1; i < 260; ++i) sql += ", :p" + std::to_string(i);
  sql += ")";
  TVarnelQuery* q = NewQuery(sql);
  // Numbering starts at 0, so the 256th parameter is p255, the one the error must name although
  // four more follow it.
  ASSERT_EQ(q->ParamCount(), 260);
  for (int i = 0; i < 260; ++i) q->Params().At(i)->SetAsString(std::string(254, 'x'));
  // 255 parameters of 257 bytes fill 65280 bytes; the 256th passes 65535.
  EXPECT_EQ(OpenError(*q), "Parameter 'p255' makes the values of the statement larger than 65535 bytes");
  EXPECT_FALSE(q->Active());
}

TEST_F(QueryParamsTest, MoreThan1024ParametersAreRefused) {
  const auto inList = [this](int count) {
    std::string sql = "select * from type1 where type1num in (:p0";
    for (int i = 1; i < count; ++i) sql += ", :p" + std::to_string(i);
    TVarnelQuery* q = NewQuery(sql + ")");
    // Each parameter gets its own index as value, so the refusal below cannot come from one left
    // unset. With 1024 of them the list holds 0 to 1023, which covers 1, 2, 3, 1000 and 1001 and
    // so selects every row.
    for (int i = 0; i < q->ParamCount(); ++i) q->Params().At(i)->SetAsInteger(i);
    return q;
  };
  TVarnelQuery* most = inList(1024);
  most->Open();
  EXPECT_EQ(Column(*most, "Type1Num"), "1|2|1000|1001|3");
  EXPECT_EQ(OpenError(*inList(1025)), "Parameter 'p1024' is beyond the 1024 parameters a statement takes");
}

TEST_F(QueryParamsTest, ANullParameterBindsAsNull) {
  TVarnelQuery* q = NewQuery("select * from type1 where category = :c");
  TVarnelParam* p = q->ParamByName("c");
  p->SetAsString("Water");
  // Clear turns the value into null but leaves the parameter set, so Open does not refuse it as
  // one without a value. A comparison with null is not true for any row, hence the count of 0.
  p->Clear();
  q->Open();
  EXPECT_EQ(q->RecordCount(), 0);
}

}  // namespace
}  // namespace query_test
