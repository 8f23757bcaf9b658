/*
 * Builds a journal in two stages: constructing and freeing the data module inside the target
 * folder makes the tables, then each record table is opened exclusively and filled row by row, and
 * last the counters in defaults.dat are moved past the numbers used. The module is freed before
 * the filling, so it is gone when the exclusive opens come. The random generator has a fixed seed,
 * so equal arguments give equal values.
 */
#include "bench/startup/journal_filler.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/data/datamodule.h"
#include "classlib/application.h"
#include "classlib/dataset/field.h"
#include "components/table/varnel_table.h"
#include "platform/date_time.h"

namespace bench {
namespace {

struct ComponentDeleter {
  void operator()(TComponent* component) const { delete component; }
};

std::unique_ptr<TVarnelTable> ExclusiveTable(const std::string& data, const std::string& name) {
  auto table = std::make_unique<TVarnelTable>(nullptr);
  table->SetDatabaseName(data);
  table->SetTableName(name);
  table->SetExclusive(true);
  table->Open();
  return table;
}

// Takes the generator by reference, so each picture continues the sequence instead of repeating
// the one before.
std::string Picture(std::mt19937& random) {
  std::string bytes(kPictureBytes, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

}  // namespace

void FillJournal(const std::string& folder, int entries) {
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    // The journal's own schema routine makes the tables.
    std::unique_ptr<TDatamodule1, ComponentDeleter> module(new TDatamodule1(&Application()));
  }
  // Restored before the path below is built, because a relative folder is meant from the caller's
  // directory, not from inside itself.
  std::filesystem::current_path(saved);

  const std::string data = folder + "/data";
  const std::string memo(118, 'm');
  std::mt19937 random(42);
  const TDateTime day = EncodeDate(2020, 1, 1);
  struct Kind {
    const char* table;
    const char* number;
    const char* name;
    const char* date;
    const char* picture;  // nullptr: none
  };
  const Kind kinds[] = {
      {"type1.dat", "Type1Num", "JournalName", "JournalDate", nullptr},
      {"type2.dat", "Type2Num", "ActivityName", "ActivityDate", nullptr},
      {"type3.dat", "Type3Num", "ResourceName", "PhotoDate", "Pic"},
      {"type4.dat", "Type4Num", "LinkName", nullptr, "pic"},
  };
  for (const Kind& kind : kinds) {
    auto table = ExclusiveTable(data, kind.table);
    for (int i = 0; i < entries; ++i) {
      table->Insert();
      table->FieldByName(kind.number)->SetAsInteger(1000 + i);
      table->FieldByName(kind.name)->SetAsString("Entry " + std::to_string(i));
      // Dates wrap after 3650 days: entry 3649 gets day + 3649 and entry 3650 gets day again, so
      // with 10,000 entries up to three rows share a date.
      if (kind.date != nullptr) table->FieldByName(kind.date)->SetAsDateTime(day + i % 3650);
      table->FieldByName("Category")->SetAsString("Various / Other");
      table->FieldByName("Details")->SetAsString(memo + "\r\n");
      if (kind.picture != nullptr) table->FieldByName(kind.picture)->SetAsString(Picture(random));
      table->Post();
    }
    table->Close();
  }
  auto defaults = ExclusiveTable(data, "defaults.dat");
  defaults->Edit();
  // The rows used 1000 to 999 + entries, so this is the next free number: 3 entries take 1000 to
  // 1002 and leave 1003.
  for (const char* counter : {"NextType1Num", "NextType2Num", "NextType3Num", "NextType4Num"}) {
    defaults->FieldByName(counter)->SetAsInteger(1000 + entries);
  }
  defaults->Post();
  defaults->Close();
}

}  // namespace bench
