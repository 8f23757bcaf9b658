// Every statement the journal runs, on tables of the journal's shape: rows,
// order and column names as counted by hand, result files removed at close,
// and each open running the statement again.
#include <gtest/gtest.h>

#include "query_fixture.h"

namespace query_test {
namespace {

class JournalStatementTest : public QueryTest {};

// Joins the field names in result order with bars, none before the first.
std::string ColumnNames(TVarnelQuery& q) {
  std::string out;
  for (int i = 0; i < q.FieldCount(); ++i) out += (i ? "|" : "") + q.Fields()[i]->FieldName();
  return out;
}

// "category=count" of every row.
std::string Counts(TVarnelQuery& q, const std::string& countColumn) {
  std::string out;
  // Starts at the first row whatever the current one is, and leaves the query at its end.
  for (q.First(); !q.Eof(); q.Next()) {
    if (!out.empty()) out += '|';
    out += q.FieldByName("category")->AsString() + "=" + q.FieldByName(countColumn)->AsString();
  }
  return out;
}

TEST_F(JournalStatementTest, EachStatementGivesTheRowsInOrderUnderTheColumnNames) {
  // Live rows are expected in the order of the table and the others in the order of the statement.
  // A null columns entry skips the check of the names, which are long and already covered for the
  // same table elsewhere in the list.
  const struct {
    const char* sql;
    bool live;
    const char* columns;
    const char* shown;  // a column name, or "count:<column>" for the graphs
    const char* rows;
  } cases[] = {
      {"select * from type1 where type1num < 1000", true,
       "RecordNum|JournalName|JournalDate|Category|Details|Type1Num", "JournalName",
       "Water change|New plant|Second plant"},
      {"select * from type2 where type2num < 1000", true, nullptr, "ActivityName", "Test water|Buy food"},
      {"select * from type3 where type3num < 1000", true, nullptr, "ResourceName", "Zebra|Molly"},
      {"select * from type4 where type4num < 1000", true, nullptr, "LinkName", "Zelvo club|Breeders"},
      {"select * from type1 order by journaldate", false,
       "RecordNum|JournalName|JournalDate|Category|Details|Type1Num", "JournalName",
       "Filter clean|New plant|Water change|Second plant|Feeding"},
      {"select * from type2 order by activitydate", false,
       "RecordNum|ActivityName|ActivityDate|Category|DueDate|Done|Details|Type2Num", "ActivityName",
       "Clean glass|Buy food|Trim plants|Test water"},
      {"select * from type2 where done=false order by duedate", false, nullptr, "ActivityName",
       "Clean glass|Test water|Trim plants"},
      {"select * from type3 order by resourcename", false,
       "RecordNum|ResourceName|PhotoDate|Category|Details|Type3Num|Pic", "ResourceName", "Angel|Molly|Zebra"},
      {"select * from type4 order by linkname", false,
       "RecordNum|LinkName|URL|ParmURL|ParmPrefix|ParmSuffix|URLSuffix|ParmSeparator|IsDefaultStock|Type4Num|"
       "pic|Category|Details",
       "LinkName", "Atlas|Breeders|Zelvo club"},
      {"select category, count(type1num) from type1 group by category", false, "category|Count Of type1num",
       "count:Count Of type1num", "Feeding=1|Plants=2|Water=2"},
      {"select category, count(type2num) from type2 group by category", false, "category|Count Of type2num",
       "count:Count Of type2num", "Feeding=1|Plants=1|Water=2"},
      {"select category, count(type4num) from type4 group by category", false, "category|Count Of type4num",
       "count:Count Of type4num", "Clubs=2|Reference=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    TVarnelQuery* q = NewQuery(c.sql);
    // Asks for a live result only where the statement can give one, so the check of Live below
    // tests both outcomes.
    q->RequestLive = c.live;
    q->Open();
    EXPECT_EQ(q->Statement()->Live, c.live ? 1 : 0);
    if (c.columns != nullptr) {
      EXPECT_EQ(ColumnNames(*q), c.columns);
    }
    const std::string shown = c.shown;
    // rfind with position 0 matches only at the start, so this is a prefix test. The prefix has 6
    // characters: "count:Count Of type1num" leaves the column "Count Of type1num".
    if (shown.rfind("count:", 0) == 0) {
      EXPECT_EQ(Counts(*q, shown.substr(6)), c.rows);
    } else {
      EXPECT_EQ(Column(*q, shown), c.rows);
    }
    q->Close();
    // Checked within the loop, so that a statement which keeps something after its close is named
    // by the trace.
    EXPECT_EQ(q->Statement(), nullptr);
    EXPECT_FALSE(q->Prepared());
    EXPECT_EQ(q->Database(), nullptr);
  }
  // Looks once at the end, when the directory must be free of the files of all the statements
  // above.
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());
}

TEST_F(JournalStatementTest, ClosingDeletesTheResultFilesAndASecondOpenRunsTheStatementAgain) {
  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate");
  q->Open();
  EXPECT_FALSE(TmpFiles(PrivDir()).empty());
  // The result files must not appear beside the source tables, even for a short time.
  EXPECT_TRUE(TmpFiles(DataDir()).empty());
  EXPECT_EQ(q->RecordCount(), 5);
  q->Close();
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());

  {
    testing_support::EngineRows rows(DataDir() + "/type1.DAT");
    // Field 3 is the date that the statement sorts by. Day(30) puts the new row behind the five
    // others, so its place in the result is known.
    rows.Insert({{2, "Late entry"}, {3, Day(30)}, {4, "Water"}, {6, 1002}});
  }
  q->Open();
  // The new row can only show up if the second open runs the statement again; a result kept from
  // the first would still have five rows.
  EXPECT_EQ(Column(*q, "JournalName"), "Filter clean|New plant|Water change|Second plant|Feeding|Late entry");
  q->Close();
  EXPECT_TRUE(TmpFiles(PrivDir()).empty());
}

TEST_F(JournalStatementTest, MemoTextsAreCopiedIntoTheResult) {
  TVarnelQuery* q = NewQuery("select * from type1 order by journaldate");
  q->Open();
  // Four bars part five rows. Only the third one in date order, "Water change", has a memo text,
  // so a text copied to a wrong row would move between the bars.
  EXPECT_EQ(Column(*q, "Details"), "||Half the tank||");
}

}  // namespace
}  // namespace query_test
