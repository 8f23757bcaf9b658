// The fixture of the filter, find, locate and lookup tests: the default
// session active, the database "Brevant" over a temporary folder, and
// "fish.DAT" made by the table component with eight rows, several of them
// holding NULLs. Rows are numbered 1 to 8 by their auto-increment Id.
//
//   Id (auto-increment), Name (20), Qty, Done, Day (date), Category (10),
//   [Tank Size], Code (10)
//   indexes: primary on Id; "ByName" on Name and "ByCode" on Code, both
//   case-insensitive and not unique; "ByCatQty" on Category;Qty.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "classlib/dataset/field.h"
#include "components/table/database_fixture.h"
#include "platform/date_time.h"
#include "support/file_faults/fault_injection.h"

namespace fish {

struct Row {
  int id;
  std::optional<std::string> name;
  std::optional<int> qty;
  std::optional<bool> done;
  std::optional<int> day;  // EncodeDate's whole days
  std::optional<std::string> category;
  std::optional<int> tankSize;
  std::optional<std::string> code;
};

inline int Day(int y, int m, int d) { return static_cast<int>(EncodeDate(y, m, d)); }

inline const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {1, "Angel", 5, true, Day(2024, 1, 10), "Tank", 60, "ABC"},
      {2, "barb", std::nullopt, false, Day(2024, 2, 1), "tank", 100, "x1"},
      {3, "Betta", 12, std::nullopt, Day(2024, 1, 10), "Pond", std::nullopt, "X1"},
      {4, std::nullopt, 7, true, std::nullopt, "Tank", 60, std::nullopt},
      {5, "Guppy", 0, false, Day(2023, 12, 31), std::nullopt, 20, "q"},
      {6, "ANGEL", 5, false, Day(2024, 3, 5), "Bowl", 10, "Q"},
      {7, "Smolt", 20, true, Day(2024, 1, 10), "Pond", 200, "z"},
      {8, "Smelt", std::nullopt, std::nullopt, std::nullopt, "Tank", std::nullopt, std::nullopt},
  };
  return rows;
}

class FishTableTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    CreateFish("fish.DAT", true);
    table_ = NewTable("fish.DAT");
  }

  // The fish table under name, with its rows; without the "ByName" index
  // when asked.
  void CreateFish(const std::string& name, bool nameIndex) {
    TVarnelTable* maker = NewTable(name);
    maker->FieldDefs().Add("Id", ftAutoInc, 0, true);
    maker->FieldDefs().Add("Name", ftString, 20);
    maker->FieldDefs().Add("Qty", ftInteger);
    maker->FieldDefs().Add("Done", ftBoolean);
    maker->FieldDefs().Add("Day", ftDate);
    maker->FieldDefs().Add("Category", ftString, 10);
    maker->FieldDefs().Add("Tank Size", ftInteger);
    maker->FieldDefs().Add("Code", ftString, 10);
    maker->IndexDefs().Add("", "Id", {ixPrimary, ixUnique});
    if (nameIndex) maker->IndexDefs().Add("ByName", "Name", {ixCaseInsensitive});
    maker->IndexDefs().Add("ByCode", "Code", {ixCaseInsensitive});
    maker->IndexDefs().Add("ByCatQty", "Category;Qty", {});
    maker->CreateTable();
    maker->Open();
    for (const Row& r : Rows()) {
      maker->Insert();
      if (r.name) maker->FieldByName("Name")->SetAsString(*r.name);
      if (r.qty) maker->FieldByName("Qty")->SetAsInteger(*r.qty);
      if (r.done) maker->FieldByName("Done")->SetAsBoolean(*r.done);
      if (r.day) maker->FieldByName("Day")->SetAsDateTime(*r.day);
      if (r.category) maker->FieldByName("Category")->SetAsString(*r.category);
      if (r.tankSize) maker->FieldByName("Tank Size")->SetAsInteger(*r.tankSize);
      if (r.code) maker->FieldByName("Code")->SetAsString(*r.code);
      maker->Post();
    }
    delete maker;
  }

  // The Ids the dataset shows from its first row on.
  static std::vector<int> Ids(TDataSet& data) {
    std::vector<int> ids;
    data.First();
    for (; !data.Eof(); data.Next()) ids.push_back(data.FieldByName("Id")->AsInteger());
    return ids;
  }
  static int CurrentId(TDataSet& data) { return data.FieldByName("Id")->AsInteger(); }

  // Runs action once to count its reads, then again with each of them (and
  // one more) failing in turn, each time after prepare; after each failed
  // run, check. Answers how many runs raised.
  static int EachReadFailing(const std::function<void()>& prepare, const std::function<void()>& action,
                             const std::function<void()>& check) {
    using namespace platform::fault;
    ScopedFaults faults;
    prepare();
    const int64_t before = Calls(Op::kRead);
    action();
    const int reads = static_cast<int>(Calls(Op::kRead) - before);
    int raised = 0;
    for (int n = 1; n <= reads + 1; ++n) {
      SCOPED_TRACE(n);
      prepare();
      FailNth(Op::kRead, n, EIO);
      try {
        action();
      } catch (const std::exception&) {
        ++raised;
        Reset();
        check();
      }
      Reset();
    }
    return raised;
  }

  TVarnelTable* table_ = nullptr;  // owned by root_
};

}  // namespace fish
