// JournalTables: the journal's four record tables ("type1" .. "type4", the
// fields and indexes of the program's schema), empty, made with the
// engine's CreateTable in a folder, and rows written into them. Header-only.
//
//   JournalTables tables(folder);          // engine running
//   tables.AddEntry({"Title", Day(2026, 12, 1), "Purchases", "Notes"});
#pragma once

// The engine before Qt ("slots"); the table shapes are the query tests'.
#include "support/query_fixture.h"
#include "support/engine_tables.h"

#include <QDate>
#include <QImage>

#include <cstdint>
#include <map>
#include <string>

#include "ui/picture/bmp_writer.h"

namespace app_testing {

// The engine's day number of a date (day 1 is 0001-01-01).
inline int32_t Day(int year, int month, int day) {
  return static_cast<int32_t>(QDate(year, month, day).toJulianDay() -
                              QDate(1899, 12, 30).toJulianDay() + 693594);
}

// A small bitmap file's bytes, filled with colour.
inline std::string BitmapBytes(QColor colour, QSize size = QSize(24, 20)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return EncodeBmp24(image).toStdString();
}

struct JournalEntry {
  std::string name;
  int32_t date = 0;
  std::string category;
  std::string details;
  int32_t number = 1;
};

struct Activity {
  std::string name;
  int32_t date = 0;
  std::string category;
  int32_t due = 0;
  bool done = false;
  std::string details;
  int32_t number = 1;
};

struct Photo {
  std::string name;
  int32_t date = 0;
  std::string details;
  std::string picture;  // bitmap bytes
  int32_t number = 1;
};

struct Link {
  std::string name;
  std::string category;
  std::string url;
  std::string details;
  std::string picture;  // bitmap bytes
  int32_t number = 1;
};

class JournalTables {
 public:
  // Creates the four tables in folder (which must exist).
  explicit JournalTables(std::string folder) : folder_(std::move(folder)) {
    query_test::Type1Spec().Create(Path(1));
    query_test::Type2Spec().Create(Path(2));
    query_test::Type3Spec().Create(Path(3));
    query_test::Type4Spec().Create(Path(4));
  }

  // The data file of table kind (1 .. 4).
  std::string Path(int kind) const { return folder_ + "/type" + std::to_string(kind) + ".DAT"; }

  void AddEntry(const JournalEntry& e) const {
    Insert(1, {{2, e.name}, {3, e.date}, {4, e.category}, {5, e.details}, {6, e.number}});
  }
  void AddActivity(const Activity& a) const {
    Insert(2, {{2, a.name}, {3, a.date}, {4, a.category}, {5, a.due}, {6, a.done ? 1 : 0},
               {7, a.details}, {8, a.number}});
  }
  void AddPhoto(const Photo& p) const {
    Insert(3, {{2, p.name}, {3, p.date}, {5, p.details}, {6, p.number}, {7, p.picture}});
  }
  void AddLink(const Link& l) const {
    Insert(4, {{2, l.name}, {3, l.url}, {10, l.number}, {11, l.picture}, {12, l.category},
               {13, l.details}});
  }

 private:
  using Values = std::map<uint16_t, testing_support::EngineRows::Value>;
  // Inserts values into table kind; empty texts stay unset (Null).
  void Insert(int kind, Values values) const {
    std::erase_if(values, [](const auto& item) {
      const auto* text = std::get_if<std::string>(&item.second);
      return text != nullptr && text->empty();
    });
    testing_support::EngineRows(Path(kind)).Insert(values);
  }

  std::string folder_;
};

}  // namespace app_testing
