// The schema routine, run by the data module's creation: the five tables
// and their structure, migration, the counter row, and start-up errors.
#include "journal_start_fixture.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/table_swap.h"

namespace app_testing {
namespace {

// The tables as the journal defines them: "name:type:size[:R]" per field,
// "name:fields:options" per index (P primary, U unique, C case-insensitive).
struct ExpectedTable {
  const char* file;
  const char* fields;
  const char* indexes;
};

// The first test walks the whole array, but the migration and swap tests pick entries by position:
// kExpected[0] is the journal table and kExpected[3] the link table, so keep the order. Fields and
// indexes must stand in stored order, since each list is compared as one string. The primary index
// has an empty name, so its text starts with a colon: ":RecordNum:PU JDate:JournalDate:C" is an
// unnamed primary unique index on RecordNum, then JDate, case-insensitive, on JournalDate.
const ExpectedTable kExpected[] = {
    {"type1.dat",
     "RecordNum:AutoInc:0:R JournalName:String:250 JournalDate:Date:0 Category:String:40 Details:Memo:0 "
     "Type1Num:Integer:0",
     ":RecordNum:PU JDate:JournalDate:C"},
    {"type2.dat",
     "RecordNum:AutoInc:0:R ActivityName:String:250 ActivityDate:Date:0 Category:String:40 DueDate:Date:0 "
     "Done:Boolean:0 Details:Memo:0 Type2Num:Integer:0",
     ":RecordNum:PU ActDate:ActivityDate:C"},
    {"type3.dat",
     "RecordNum:AutoInc:0:R ResourceName:String:250 PhotoDate:Date:0 Category:String:40 Details:Memo:0 "
     "Type3Num:Integer:0 Pic:Graphic:0",
     ":RecordNum:PU ResName:ResourceName:C"},
    {"type4.dat",
     "RecordNum:AutoInc:0:R LinkName:String:250 URL:String:250 ParmURL:String:250 ParmPrefix:String:30 "
     "ParmSuffix:String:30 URLSuffix:String:60 ParmSeparator:String:20 IsDefaultStock:Boolean:0 "
     "Type4Num:Integer:0 pic:Graphic:0 Category:String:40 Details:Memo:0",
     ":RecordNum:PU Name:LinkName:C"},
    {"defaults.dat", "RecordID:AutoInc:0 NextType1Num:Integer:0 NextType2Num:Integer:0 NextType3Num:Integer:0 "
                     "NextType4Num:Integer:0",
     ":RecordID:PU"},
};

// Tests the options one by one in a fixed order, so equal sets give equal text: primary and unique
// gives "PU". A descending index adds D, which no expected entry has, so it would show up as a
// difference.
std::string Options(const TIndexOptions& options) {
  std::string text;
  if (options.Contains(ixPrimary)) text += 'P';
  if (options.Contains(ixUnique)) text += 'U';
  if (options.Contains(ixDescending)) text += 'D';
  if (options.Contains(ixCaseInsensitive)) text += 'C';
  return text;
}

// Compares tables as text: FieldsOf and IndexesOf read the stored structure back through a table
// component of their own, apart from the module under test.
class SchemaTest : public JournalStartTest {
 protected:
  // The data module's creation alone: the schema routine, no opening.
  static void CreateDataModule() {
    // The pointer destroys the module on return, so each call is one whole life of it; some tests
    // call this twice to play two starts on the same files.
    auto deleter = [](TDatamodule1* module) { delete module; };
    std::unique_ptr<TDatamodule1, decltype(deleter)> module(new TDatamodule1(&Application()), deleter);
  }

  // A table component on data/<file> (the folder as its database).
  std::unique_ptr<TVarnelTable> Table(const std::string& file) const {
    // The null owner leaves the unique_ptr as the one that frees the component. The table is
    // returned closed, and its file need not exist yet: some tests use it to create one.
    auto table = std::make_unique<TVarnelTable>(nullptr);
    table->SetDatabaseName(folder_.Path("data"));
    table->SetTableName(file);
    return table;
  }

  // Loads the definitions of the stored table and writes them in the form of ExpectedTable, so one
  // comparison covers names, types, sizes, order and the required flag. A required AutoInc field
  // RecordNum gives "RecordNum:AutoInc:0:R".
  std::string FieldsOf(const std::string& file) const {
    auto table = Table(file);
    table->InitFieldDefs();
    std::ostringstream text;
    for (int i = 0; i < table->FieldDefs().Count(); ++i) {
      const TFieldDef* def = table->FieldDefs().Items(i);
      if (i > 0) text << ' ';
      text << def->Name << ':' << FieldTypeName(def->DataType) << ':' << def->Size << (def->Required ? ":R" : "");
      // Field numbers count from 1, the loop from 0.
      EXPECT_EQ(def->FieldNo, i + 1) << def->Name;
    }
    return text.str();
  }

  std::string IndexesOf(const std::string& file) const {
    auto table = Table(file);
    table->UpdateIndexDefs();
    std::ostringstream text;
    for (int i = 0; i < table->IndexDefs().Count(); ++i) {
      const TIndexDef* def = table->IndexDefs().Items(i);
      if (i > 0) text << ' ';
      text << def->Name << ':' << def->Fields << ':' << Options(def->Options);
    }
    return text.str();
  }
};

TEST_F(SchemaTest, AnEmptyFolderGetsTheFiveTablesOfTheJournalWithTheirCountersAt999) {
  CreateDataModule();
  EXPECT_TRUE(Errors().empty());
  for (const ExpectedTable& expected : kExpected) {
    SCOPED_TRACE(expected.file);
    EXPECT_EQ(FieldsOf(expected.file), expected.fields);
    EXPECT_EQ(IndexesOf(expected.file), expected.indexes);
  }
  for (const char* table : {"type1.dat", "type2.dat", "type3.dat", "type4.dat"}) EXPECT_TRUE(Rows(table).empty());
  const auto counters = Rows("defaults.dat");
  ASSERT_EQ(counters.size(), 1u);
  for (const char* counter : {"NextType1Num", "NextType2Num", "NextType3Num", "NextType4Num"}) {
    EXPECT_EQ(counters[0].at(counter), "999") << counter;
  }
}

TEST_F(SchemaTest, AnOlderLinkTableMigratesByPositionAndKeepsItsStoredOnlyFields) {
  std::filesystem::create_directory(folder_.Path("data"));
  {
    auto older = Table("type4.dat");
    // The three arrays run in parallel, one place per field. Against kExpected[3] this table lacks
    // Category and Details, has no index on LinkName, and its first three strings hold 100
    // characters instead of 250.
    const char* names[] = {"RecordNum", "LinkName", "URL", "ParmURL", "ParmPrefix", "ParmSuffix",
                           "URLSuffix", "ParmSeparator", "IsDefaultStock", "Type4Num", "pic"};
    const TFieldType types[] = {ftAutoInc, ftString, ftString, ftString, ftString, ftString,
                                ftString,  ftString, ftBoolean, ftInteger, ftGraphic};
    const int sizes[] = {0, 100, 100, 100, 30, 30, 60, 20, 0, 0, 0};
    for (int i = 0; i < 11; ++i) older->FieldDefs().Add(names[i], types[i], sizes[i], i == 0);
    older->IndexDefs().Add("", "RecordNum", {ixPrimary, ixUnique});
    older->CreateTable();
    older->Open();
    older->Insert();
    older->FieldByName("LinkName")->SetAsString("Old link");
    older->FieldByName("URL")->SetAsString("https://old.example.com/");
    older->FieldByName("ParmURL")->SetAsString("https://old.example.com/find");
    older->FieldByName("ParmPrefix")->SetAsString("q=");
    older->FieldByName("ParmSeparator")->SetAsString("+");
    older->FieldByName("IsDefaultStock")->SetAsBoolean(true);
    older->FieldByName("Type4Num")->SetAsInteger(1003);
    older->Post();
    older->Close();
  }
  CreateDataModule();
  EXPECT_TRUE(Errors().empty());
  // Equal structure means that the short strings were widened and the two new fields added at the
  // end.
  EXPECT_EQ(FieldsOf("type4.dat"), kExpected[3].fields);
  const auto rows = Rows("type4.dat");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("LinkName"), "Old link");
  EXPECT_EQ(rows[0].at("ParmURL"), "https://old.example.com/find");
  EXPECT_EQ(rows[0].at("ParmPrefix"), "q=");
  EXPECT_EQ(rows[0].at("ParmSeparator"), "+");
  EXPECT_EQ(rows[0].at("IsDefaultStock"), "True");
  EXPECT_EQ(rows[0].at("Type4Num"), "1003");
  EXPECT_EQ(rows[0].at("Category"), "");
  EXPECT_EQ(rows[0].at("Details"), "");
}

TEST_F(SchemaTest, ACounterTableLeftWithoutItsRowGetsTheRowOf999s) {
  std::filesystem::create_directory(folder_.Path("data"));
  {
    // The names and types of the last kExpected entry, created without an insert: what is left to
    // add is the row.
    auto defaults = Table("defaults.dat");
    defaults->FieldDefs().Add("RecordID", ftAutoInc);
    for (const char* name : {"NextType1Num", "NextType2Num", "NextType3Num", "NextType4Num"}) {
      defaults->FieldDefs().Add(name, ftInteger);
    }
    defaults->IndexDefs().Add("", "RecordID", {ixPrimary, ixUnique});
    defaults->CreateTable();
  }
  CreateDataModule();
  EXPECT_TRUE(Errors().empty());
  const auto counters = Rows("defaults.dat");
  ASSERT_EQ(counters.size(), 1u);
  EXPECT_EQ(counters[0].at("NextType1Num"), "999");
  EXPECT_EQ(counters[0].at("NextType4Num"), "999");
}

TEST_F(SchemaTest, ATableHeldByAnotherProcessGivesOneBoxAndLeavesTheLaterTablesUntouched) {
  CreateDataModule();
  // The bytes of the other tables before the second run, to show that the routine stops at the
  // held one and does not write to these.
  std::map<std::string, std::string> later;
  for (const char* file : {"data/type2.dat", "data/type3.dat", "data/type4.dat", "data/defaults.dat"}) {
    later[file] = ReadFile(folder_.Path(file));
  }
  // Taken after the first creation, which made the file, and kept until the end, so the whole
  // second creation meets a held table.
  TableHolder holder(folder_.Path("data/type1.dat"));
  ASSERT_TRUE(holder.Ready());

  CreateDataModule();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].title.toStdString(), kApplicationTitle);
  EXPECT_TRUE(Errors()[0].text.contains(QStringLiteral("11013"))) << Errors()[0].text.toStdString();
  for (const auto& [file, bytes] : later) EXPECT_EQ(ReadFile(folder_.Path(file)), bytes) << file;

  EXPECT_EQ(holder.Release(), 0);
}

TEST_F(SchemaTest, ASwapThatAKilledRestructureLeftIsFinishedBeforeTheTableIsUsed) {
  std::filesystem::create_directory(folder_.Path("data"));
  {
    // An older journal table without its number field: its restructure
    // rebuilds the table and swaps the files.
    auto older = Table("type1.dat");
    older->FieldDefs().Add("RecordNum", ftAutoInc, 0, true);
    older->FieldDefs().Add("JournalName", ftString, 250);
    older->FieldDefs().Add("JournalDate", ftDate);
    older->FieldDefs().Add("Category", ftString, 40);
    older->FieldDefs().Add("Details", ftMemo);
    older->IndexDefs().Add("", "RecordNum", {ixPrimary, ixUnique});
    older->CreateTable();
    older->Open();
    older->Insert();
    older->FieldByName("JournalName")->SetAsString("Kept across the swap");
    older->FieldByName("Details")->SetAsString("Its memo\r\n");
    older->Post();
    older->Close();
  }
  // The exception stands for the process being killed: it breaks off the swap at the step that
  // replaced the BLOB file. The hook outlives the creation it is set for and would break the next
  // one too, so it is cleared right after the first.
  SetTableSwapHook([](const char* step) {
    if (std::string(step) == "replaced BLOB file") throw std::runtime_error("killed half-way");
  });
  CreateDataModule();
  SetTableSwapHook(nullptr);
  ASSERT_EQ(Errors().size(), 1u);
  ASSERT_TRUE(std::filesystem::exists(folder_.Path("data/type1.SWP")));

  CreateDataModule();
  // Errors add up over both creations: still one means that the second added none.
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("data/type1.SWP")));
  EXPECT_EQ(FieldsOf("type1.dat"), kExpected[0].fields);
  const auto rows = Rows("type1.dat");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("JournalName"), "Kept across the swap");
  // Memo text and row must still belong together after the interrupted swap, with the line end
  // kept as CR LF.
  EXPECT_EQ(rows[0].at("Details"), "Its memo\r\n");
}

}  // namespace
}  // namespace app_testing
