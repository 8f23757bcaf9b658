// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "tools/screenshots/filled_journal.h"

#include <QFile>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/schema/table_schema.h"
#include "app/views/category_list.h"
#include "classlib/dataset/field.h"
#include "platform/date_time.h"
#include "tools/journal_filler/journal_filler.h"

namespace {

// Returns the file's bytes unchanged, embedded zeros included, since the string serves as a byte
// buffer for the picture fields and not as text.
std::string ReadPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll().toStdString();
}

// words repeated up to exactly length characters.
std::string Repeated(const std::string& words, int length) {
  // The loop overshoots and the resize cuts the excess: "ab" for length 7 grows to "ab ab ab" and
  // ends as "ab ab a". Words already longer than length are cut as well. The length counts bytes.
  std::string text = words;
  while (static_cast<int>(text.size()) < length) text += " " + words;
  text.resize(static_cast<size_t>(length));
  return text;
}

// Makes the text of entry n for every kind of row. The choice between ordinary and longest values
// is taken once in the constructor, and the same n gives the same text each time.
class EntryTexts {
 public:
  explicit EntryTexts(EntryValues values) : longest_(values == EntryValues::Longest) {
    for (const QString& category : CategoryList()) {
      std::string name = category.toStdString();
      // The name stays at the front of the 40 characters, so the lengthened categories can still
      // be told apart by how they begin.
      if (longest_) name = Repeated(name + " and", 40);
      categories_.push_back(name);
    }
  }
  std::string Name(const char* what, int n) const {
    return longest_ ? Repeated(std::to_string(n) + " " + what + " of the tank beside the window", 250)
                    : std::string(what) + " " + std::to_string(n);
  }
  // Goes round the categories in turn: with eight of them, entry 9 gets the one at index 1. The
  // list must not be empty, and n must not be negative.
  std::string Category(int n) const { return categories_[static_cast<size_t>(n) % categories_.size()]; }
  std::string Details(int n) const {
    // With its line break a line takes 120 characters, so the 17 lines of the longest memo come to
    // 2,040.
    const std::string line = Repeated(std::to_string(n) + " Water clear, fish eating well, plants growing", 118);
    if (!longest_) return line + "\r\n";
    std::string details;
    for (int i = 0; i < 17; ++i) details += line + "\r\n";
    return details;
  }
  std::string Address(int n) const {
    const std::string address = "https://aquaclub.example.net/forum/topic" + std::to_string(n);
    return longest_ ? Repeated(address + "/page", 250) : address;
  }

 private:
  bool longest_;
  std::vector<std::string> categories_;
};

}  // namespace

// Reads all the pictures before it opens a table, so an unreadable picture throws while no row has
// been written. Rows of the four kinds are then added side by side, and the counters are written
// last, when the number of rows is settled.
void FillJournal(const QString& folder, const QString& pics, int entries, EntryValues values) {
  filler::MakeJournalTables(folder.toStdString());

  std::vector<std::string> photos;
  for (const char* name : {"lav1.bmp", "pas1.bmp", "pag1.bmp", "pink1.bmp", "red1.bmp", "teal3.bmp"}) {
    photos.push_back(ReadPicture(pics + "/" + name));
  }
  std::vector<std::string> icons;
  for (const char* name : {"support.bmp", "userguid.bmp", "zelvobks.bmp", "fenaqu.bmp"}) {
    icons.push_back(ReadPicture(pics + "/" + name));
  }
  const EntryTexts texts(values);
  const std::string data = (folder + "/data").toStdString();
  const TDateTime first_day = EncodeDate(2020, 1, 1);
  // Dates start at 1 January 2020 and wrap after 3,650 days, so entry 3650 falls on the first day
  // again. A TDateTime counts in days, which is why adding 7 below makes an activity due a week
  // after its date.
  const auto day = [&](int n) { return first_day + n % 3650; };

  auto journal = filler::ExclusiveTable(data, "type1.dat");
  auto activities = filler::ExclusiveTable(data, "type2.dat");
  auto photographs = filler::ExclusiveTable(data, "type3.dat");
  auto links = filler::ExclusiveTable(data, "type4.dat");
  for (int n = 0; n < entries; ++n) {
    journal->Insert();
    // Each kind numbers its rows from kFirstKeeperNumber without gaps, so the last row has
    // kFirstKeeperNumber + entries - 1.
    journal->FieldByName("Type1Num")->SetAsInteger(kFirstKeeperNumber + n);
    journal->FieldByName("JournalName")->SetAsString(texts.Name("Journal entry", n));
    journal->FieldByName("JournalDate")->SetAsDateTime(day(n));
    journal->FieldByName("Category")->SetAsString(texts.Category(n));
    journal->FieldByName("Details")->SetAsString(texts.Details(n));
    journal->Post();

    activities->Insert();
    activities->FieldByName("Type2Num")->SetAsInteger(kFirstKeeperNumber + n);
    activities->FieldByName("ActivityName")->SetAsString(texts.Name("Activity", n));
    activities->FieldByName("ActivityDate")->SetAsDateTime(day(n));
    activities->FieldByName("Category")->SetAsString(texts.Category(n));
    activities->FieldByName("DueDate")->SetAsDateTime(day(n) + 7);
    // Entries 0, 3, 6 and so on are done, so both states appear among the activities.
    activities->FieldByName("Done")->SetAsBoolean(n % 3 == 0);
    activities->FieldByName("Details")->SetAsString(texts.Details(n));
    activities->Post();

    photographs->Insert();
    photographs->FieldByName("Type3Num")->SetAsInteger(kFirstKeeperNumber + n);
    photographs->FieldByName("ResourceName")->SetAsString(texts.Name("Photograph", n));
    photographs->FieldByName("PhotoDate")->SetAsDateTime(day(n));
    photographs->FieldByName("Details")->SetAsString(texts.Details(n));
    // The six photographs repeat in turn: entry 7 gets index 1, pas1.bmp. The four link icons
    // below do the same, so link 7 gets index 3, fenaqu.bmp.
    photographs->FieldByName("Pic")->SetAsString(photos[static_cast<size_t>(n) % photos.size()]);
    photographs->Post();

    links->Insert();
    links->FieldByName("Type4Num")->SetAsInteger(kFirstKeeperNumber + n);
    links->FieldByName("LinkName")->SetAsString(texts.Name("Link", n));
    links->FieldByName("URL")->SetAsString(texts.Address(n));
    links->FieldByName("Category")->SetAsString(texts.Category(n));
    links->FieldByName("Details")->SetAsString(texts.Details(n));
    links->FieldByName("pic")->SetAsString(icons[static_cast<size_t>(n) % icons.size()]);
    links->Post();
  }
  for (auto* table : {journal.get(), activities.get(), photographs.get(), links.get()}) table->Close();

  auto defaults = filler::ExclusiveTable(data, "defaults.dat");
  // Edits the row that is already there instead of inserting one, so defaults.dat must hold its
  // row by now.
  defaults->Edit();
  // Sets each counter one past the last number used: 2,000 entries give kFirstKeeperNumber + 2000.
  // A lower value would let a new entry repeat the number of a written one.
  for (const char* counter : kCounterFields) defaults->FieldByName(counter)->SetAsInteger(kFirstKeeperNumber + entries);
  defaults->Post();
  defaults->Close();
}
