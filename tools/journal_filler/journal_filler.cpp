// The engine's headers before Qt's (Qt's keyword macros).
#include "components/table/varnel_table.h"

#include "tools/journal_filler/journal_filler.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/data/datamodule.h"
#include "app/schema/table_schema.h"
#include "app/views/category_list.h"
#include "classlib/application.h"
#include "classlib/dataset/field.h"
#include "platform/date_time.h"
#include "ui/picture/bmp_writer.h"

namespace filler {
namespace {

struct ComponentDeleter {
  void operator()(TComponent* component) const { delete component; }
};

// Notes of about 120 characters in words, different from row to row.
std::string Notes(int row) {
  static const char* const kWords[] = {"water", "changed", "filter", "rinsed", "plants", "trimmed",
                                       "fish",  "lively",  "fed",    "flakes", "twice", "checked",
                                       "gravel", "clean",  "light",  "timer",  "set",   "calm"};
  std::string notes = "Entry " + std::to_string(row) + ":";
  // Stepping by 5 through 18 words visits all of them before one repeats, and the row shifts the
  // start: row 0 begins water, trimmed, twice, and row 1 lively, gravel, calm. The last word may
  // pass 118, so with the full stop a note has 119 to 126 characters.
  for (int i = 0; notes.size() < 118; ++i) {
    notes += ' ';
    notes += kWords[(row * 7 + i * 5) % std::size(kWords)];
  }
  return notes + ".";
}

}  // namespace

// The seed fixes the colours and ellipses, so a row number used as seed repeats its picture. Rows
// of 480 bytes divide by four and need no padding: 106 * 480 plus 54 bytes of headers make up the
// size.
std::string PictureBytes(unsigned seed) {
  // 24 bits a pixel, rows of 480 bytes: 160 x 106 pixels are 50,934 bytes.
  std::mt19937 random(seed);
  QImage image(160, 106, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(static_cast<int>(random() % 360), 90, 200));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 6; ++i) {
    painter.setBrush(QColor::fromHsv(static_cast<int>(random() % 360), 200, 220));
    painter.drawEllipse(QPointF(random() % 160, random() % 106), 8 + random() % 20, 5 + random() % 12);
  }
  // Painting has to be finished before the encoder reads the image.
  painter.end();
  const QByteArray bytes = EncodeBmp24(image);
  // The length is passed because picture bytes can contain zeros, at which a string made from the
  // pointer alone would end.
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Hands the caller a table that is already open. Exclusive mode is set while the table is still
// closed, so it applies from the opening on.
std::unique_ptr<TVarnelTable> ExclusiveTable(const std::string& data, const std::string& name) {
  auto table = std::make_unique<TVarnelTable>(nullptr);
  table->SetDatabaseName(data);
  table->SetTableName(name);
  table->SetExclusive(true);
  table->Open();
  return table;
}

void MakeJournalTables(const std::string& folder) {
  // The working directory belongs to the whole process. It is switched so that the data module
  // makes its tables under folder, and put back on both ways out, since FillJournal then uses
  // folder again, perhaps as a relative path.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  try {
    // The journal's own schema routine makes the tables.
    std::unique_ptr<TDatamodule1, ComponentDeleter> module(new TDatamodule1(&Application()));
  } catch (...) {
    std::filesystem::current_path(saved);
    throw;
  }
  std::filesystem::current_path(saved);
}

void FillJournal(const std::string& folder, int entries) {
  MakeJournalTables(folder);
  const std::string data = folder + "/data";
  const QStringList categories = CategoryList();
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
      table->FieldByName(kind.number)->SetAsInteger(kFirstKeeperNumber + i);
      table->FieldByName(kind.name)->SetAsString("Entry " + std::to_string(i));
      // Dates run over 3650 days and then start again: row 3650 falls on 2020-01-01 like row 0.
      const TDateTime date = day + i % 3650;
      if (kind.date != nullptr) table->FieldByName(kind.date)->SetAsDateTime(date);
      // Categories are dealt out in turn; the list must not be empty, as its size is the divisor.
      table->FieldByName("Category")
          ->SetAsString(categories[i % categories.size()].toStdString());
      table->FieldByName("Details")->SetAsString(Notes(i));
      if (kind.picture != nullptr) {
        table->FieldByName(kind.picture)->SetAsString(PictureBytes(static_cast<unsigned>(i)));
      }
      if (std::string(kind.table) == "type2.dat") {
        table->FieldByName("DueDate")->SetAsDateTime(date + 7);
        table->FieldByName("Done")->SetAsBoolean(i % 4 == 0);
      }
      if (std::string(kind.table) == "type4.dat") {
        table->FieldByName("URL")->SetAsString("https://www.example.com/links/" + std::to_string(i));
      }
      table->Post();
    }
    table->Close();
  }
  auto defaults = ExclusiveTable(data, "defaults.dat");
  defaults->Edit();
  // The rows used kFirstKeeperNumber up to kFirstKeeperNumber + entries - 1, so the counters get
  // the next unused number: with three entries, kFirstKeeperNumber + 3.
  for (const char* counter : kCounterFields) defaults->FieldByName(counter)->SetAsInteger(kFirstKeeperNumber + entries);
  defaults->Post();
  defaults->Close();
}

}  // namespace filler
