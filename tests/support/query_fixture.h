// The query tests' fixture: the components started afresh with the default
// session active and a private directory of its own (where result tables
// go), the database component "Brevant" over a "data" folder holding the
// journal's four record tables in their real shape with a few rows each,
// counted by hand below. Everything is owned by a root component freed
// before the components end.
//
//   type1  # JournalName    JournalDate  Category  Type1Num
//          1 Water change   2024-01-10   Water     1
//          2 New plant      2024-01-05   Plants    2
//          3 Feeding        2024-01-20   Feeding   1000
//          4 Filter clean   2024-01-01   Water     1001
//          5 Second plant   2024-01-15   Plants    3
//   type2  # ActivityName   ActivityDate Category  DueDate     Done  Type2Num
//          1 Test water     2024-01-10   Water     2024-01-12  no    1
//          2 Buy food       2024-01-03   Feeding   2024-01-04  yes   2
//          3 Trim plants    2024-01-07   Plants    2024-01-20  no    1000
//          4 Clean glass    2024-01-01   Water     2024-01-09  no    1001
//   type3  # ResourceName   PhotoDate    Category  Type3Num
//          1 Zebra          2024-01-02   Fish      1
//          2 Angel          2024-01-04   Fish      1000
//          3 Molly          2024-01-06   Fish      2
//   type4  # LinkName       URL                   Category   Type4Num
//          1 Zelvo club     http://club.example   Clubs      1
//          2 Atlas          http://atlas.example  Reference  1000
//          3 Breeders       http://b.example      Clubs      2
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "classlib/component.h"
#include "classlib/dataset/field.h"
#include "components/query/varnel_query.h"
#include "support/components_fixture.h"
#include "engine/varnel_engine_error.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "support/engine_tables.h"
#include "support/temp_dir.h"

namespace query_test {

using testing_support::TableSchema;

inline int32_t Day(int d) { return DateTimeToTimeStamp(EncodeDate(2024, 1, d)).Date; }

// The record tables of the journal, field for field. Each is numbered by an
// AutoInc "RecordNum" under the primary index and has one non-unique,
// case-insensitive index on indexField.
inline TableSchema RecordTable(const std::string& indexName, uint16_t indexField) {
  return TableSchema()
      .Field("RecordNum", fcInteger, 0, fsAutoInc)
      .Primary({1})
      .Index(indexName, {indexField}, kCaseInsensitive);
}
// The head that types 1 to 3 share: a name, a date and a category.
inline TableSchema DatedRecordTable(const std::string& nameField, const std::string& dateField,
                                  const std::string& indexName, uint16_t indexField) {
  return RecordTable(indexName, indexField)
      .Field(nameField, fcString, 250)
      .Field(dateField, fcDate)
      .Field("Category", fcString, 40);
}
inline TableSchema Type1Spec() {
  return DatedRecordTable("JournalName", "JournalDate", "JDate", 3)
      .Field("Details", fcBlob, 0, fsMemo)
      .Field("Type1Num", fcInteger);
}
inline TableSchema Type2Spec() {
  return DatedRecordTable("ActivityName", "ActivityDate", "ActDate", 3)
      .Field("DueDate", fcDate)
      .Field("Done", fcBoolean)
      .Field("Details", fcBlob, 0, fsMemo)
      .Field("Type2Num", fcInteger);
}
inline TableSchema Type3Spec() {
  return DatedRecordTable("ResourceName", "PhotoDate", "ResName", 2)
      .Field("Details", fcBlob, 0, fsMemo)
      .Field("Type3Num", fcInteger)
      .Field("Pic", fcBlob, 0, fsGraphic);
}
inline TableSchema Type4Spec() {
  return RecordTable("Name", 2)
      .Field("LinkName", fcString, 250)
      .Field("URL", fcString, 250)
      .Field("ParmURL", fcString, 250)
      .Field("ParmPrefix", fcString, 30)
      .Field("ParmSuffix", fcString, 30)
      .Field("URLSuffix", fcString, 60)
      .Field("ParmSeparator", fcString, 20)
      .Field("IsDefaultStock", fcBoolean)
      .Field("Type4Num", fcInteger)
      .Field("pic", fcBlob, 0, fsGraphic)
      .Field("Category", fcString, 40)
      .Field("Details", fcBlob, 0, fsMemo);
}

// Writes the four tables of the header comment into folder.
inline void CreateJournalTables(const std::string& folder) {
  using testing_support::EngineRows;
  Type1Spec().Create(folder + "/type1.DAT");
  Type2Spec().Create(folder + "/type2.DAT");
  Type3Spec().Create(folder + "/type3.DAT");
  Type4Spec().Create(folder + "/type4.DAT");
  {
    EngineRows rows(folder + "/type1.DAT");
    rows.Insert({{2, "Water change"}, {3, Day(10)}, {4, "Water"}, {5, "Half the tank"}, {6, 1}});
    rows.Insert({{2, "New plant"}, {3, Day(5)}, {4, "Plants"}, {6, 2}});
    rows.Insert({{2, "Feeding"}, {3, Day(20)}, {4, "Feeding"}, {6, 1000}});
    rows.Insert({{2, "Filter clean"}, {3, Day(1)}, {4, "Water"}, {6, 1001}});
    rows.Insert({{2, "Second plant"}, {3, Day(15)}, {4, "Plants"}, {6, 3}});
  }
  {
    EngineRows rows(folder + "/type2.DAT");
    rows.Insert({{2, "Test water"}, {3, Day(10)}, {4, "Water"}, {5, Day(12)}, {6, 0}, {8, 1}});
    rows.Insert({{2, "Buy food"}, {3, Day(3)}, {4, "Feeding"}, {5, Day(4)}, {6, 1}, {8, 2}});
    rows.Insert({{2, "Trim plants"}, {3, Day(7)}, {4, "Plants"}, {5, Day(20)}, {6, 0}, {8, 1000}});
    rows.Insert({{2, "Clean glass"}, {3, Day(1)}, {4, "Water"}, {5, Day(9)}, {6, 0}, {8, 1001}});
  }
  {
    EngineRows rows(folder + "/type3.DAT");
    rows.Insert({{2, "Zebra"}, {3, Day(2)}, {4, "Fish"}, {6, 1}});
    rows.Insert({{2, "Angel"}, {3, Day(4)}, {4, "Fish"}, {6, 1000}});
    rows.Insert({{2, "Molly"}, {3, Day(6)}, {4, "Fish"}, {6, 2}});
  }
  {
    EngineRows rows(folder + "/type4.DAT");
    rows.Insert({{2, "Zelvo club"}, {3, "http://club.example"}, {12, "Clubs"}, {10, 1}});
    rows.Insert({{2, "Atlas"}, {3, "http://atlas.example"}, {12, "Reference"}, {10, 1000}});
    rows.Insert({{2, "Breeders"}, {3, "http://b.example"}, {12, "Clubs"}, {10, 2}});
  }
}

class QueryTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    ::Session()->SetActive(true);
    std::filesystem::create_directory(DataDir());
    std::filesystem::create_directory(PrivDir());
    ::Session()->SetPrivateDir(PrivDir());
    CreateJournalTables(DataDir());
    db_ = new TVarnelDatabase(root_.get());
    db_->SetDatabaseName("Brevant");
    db_->SetDirectory(DataDir());
  }
  void TearDown() override {
    root_.reset();
    ComponentsTest::TearDown();
  }

  std::string DataDir() const { return dir_.Path("data"); }
  std::string PrivDir() const { return dir_.Path("priv"); }

  TVarnelQuery* NewQuery(const std::string& sql = "") {
    auto* q = new TVarnelQuery(root_.get());
    q->SetDatabaseName("Brevant");
    q->SetLockRetryCount(1);
    q->SetLockWaitTime(1);
    if (!sql.empty()) q->SQL().Add(sql);
    return q;
  }

  // Files in folder whose names start with "TMP" (any case).
  static std::vector<std::string> TmpFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.size() >= 3 && (name.compare(0, 3, "TMP") == 0 || name.compare(0, 3, "tmp") == 0))
        names.push_back(name);
    }
    return names;
  }

  // Field of every row, from the first, joined by '|'.
  static std::string Column(TVarnelQuery& q, const std::string& field) {
    std::string out;
    bool first = true;
    for (q.First(); !q.Eof(); q.Next()) {
      if (!first) out += '|';
      first = false;
      out += q.FieldByName(field)->AsString();
    }
    return out;
  }

  FormatSettingsGuard settings_;
  testing_support::TempDir dir_;
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TVarnelDatabase* db_ = nullptr;
};

}  // namespace query_test
