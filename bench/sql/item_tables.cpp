/*
 * Fills the same three tables in the engine and in SQLite from one list of items. MakeItemTables
 * draws the whole list first and then hands it to MakeEngineTables and MakeSqliteTables, so the
 * two sides cannot differ by a random draw. The category and aisle rows are not random: both sides
 * compute them from the constant name arrays by the same formulas, which have to be changed
 * together.
 */
#include "bench/sql/item_tables.h"

#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench/sql/sqlite_db.h"
#include "engine/format/le_codec.h"
#include "engine/table/data_file.h"
#include "support/table_schema.h"

namespace sqlbench {
namespace {

constexpr int32_t kFirstDay = 730120;  // 2000-01-01 as a day number from 0001-01-01
// The offset is 0 to 3649, so the last possible day is 733769, which is 2009-12-28.
constexpr int32_t kDaySpan = 3650;

const char* const kCategoryNames[kCategories] = {"plants", "food",   "filters", "lights",
                                                 "heaters", "pumps", "gravel",  "tests"};
const char* const kAisleNames[kAisles] = {"north", "south", "east", "west"};

struct Item {
  int32_t id;
  std::string name;
  int32_t category;
  double price;
  int32_t quantity;
  int32_t added;
};

// Takes remainders of raw mt19937_64 output and uses no standard distribution: the C++ standard
// fixes the generator's sequence but not a distribution's results, so a seed gives the same items
// with any library. The order and number of draws in Next are part of that result.
class ItemGenerator {
 public:
  explicit ItemGenerator(uint64_t seed) : rng_(seed) {}
  Item Next(int32_t id) {
    Item item{id, {}, 0, 0, 0, 0};
    item.name.resize(6 + rng_() % 9);
    for (char& c : item.name) c = static_cast<char>('a' + rng_() % 26);
    // One draw decides whether the item gets the category that has no row; otherwise a second draw
    // picks 1 to 8.
    item.category = rng_() % 50 == 0 ? kCategories + 1 : static_cast<int32_t>(1 + rng_() % kCategories);
    item.price = static_cast<double>(1 + rng_() % 4000) * 0.25;
    item.quantity = static_cast<int32_t>(rng_() % 100);
    item.added = kFirstDay + static_cast<int32_t>(rng_() % kDaySpan);
    return item;
  }

 private:
  std::mt19937_64 rng_;
};

// An exclusive cursor that inserts rows field by field.
class EngineInserter {
 public:
  explicit EngineInserter(const std::string& path) {
    table_.SetExclusive(true);
    table_.SetFileName(path);
    table_.Open();
    record_.resize(static_cast<size_t>(table_.LogicalRecordSize()));
  }
  ~EngineInserter() {
    // A destructor that throws ends the program, so a failure to close is dropped here; a caller
    // that wants to hear of it calls Close() itself first.
    try {
      table_.Close();
    } catch (...) {
    }
  }
  // Starts a row: one record buffer is used for all rows, so call this before the setters, and
  // Insert after them.
  void Begin() { table_.InitRecord(record_.data()); }
  void Integer(uint16_t field, int32_t value) {
    uint8_t bytes[4];
    le::PutI32(bytes, value);
    table_.SetFieldValue(true, field, record_.data(), bytes, false);
  }
  void Real(uint16_t field, double value) {
    uint8_t bytes[8];
    le::PutF64(bytes, value);
    table_.SetFieldValue(true, field, record_.data(), bytes, false);
  }
  void Text(uint16_t field, const std::string& value) {
    std::vector<uint8_t> bytes(value.begin(), value.end());
    // SetFieldValue gets a pointer without a length, so the text is padded with zeros to 256
    // bytes, which also ends it.
    bytes.resize(256, 0);
    table_.SetFieldValue(true, field, record_.data(), bytes.data(), false);
  }
  void Insert() { table_.InsertRecord(record_.data()); }
  void Close() { table_.Close(); }

 private:
  TDataFile table_;
  std::vector<uint8_t> record_;
};

void MakeEngineTables(const std::string& directory, const std::vector<Item>& items) {
  using testing_support::TableSchema;
  TableSchema()
      .Field("id", fcInteger)
      .Field("name", fcString, 20)
      .Field("category", fcInteger)
      .Field("price", fcFloat)
      .Field("quantity", fcInteger)
      .Field("added", fcDate)
      .Primary({1})
      .Index("ByCategory", {3}, kDuplicates)
      .Index("ByPrice", {4}, kDuplicates)
      .Create(directory + "/items.DAT");
  TableSchema().Field("id", fcInteger).Field("name", fcString, 20).Field("aisle", fcInteger).Primary({1}).Create(
      directory + "/categories.DAT");
  TableSchema().Field("id", fcInteger).Field("name", fcString, 20).Primary({1}).Create(directory + "/aisles.DAT");

  // The field numbers below follow the order of the Field calls above, starting at 1; the index
  // definitions use the same numbers, so 4 is price in both.
  EngineInserter rows(directory + "/items.DAT");
  for (const Item& item : items) {
    rows.Begin();
    rows.Integer(1, item.id);
    rows.Text(2, item.name);
    rows.Integer(3, item.category);
    rows.Real(4, item.price);
    rows.Integer(5, item.quantity);
    rows.Integer(6, item.added);
    rows.Insert();
  }
  rows.Close();
  EngineInserter categories(directory + "/categories.DAT");
  for (int c = 1; c <= kCategories; ++c) {
    categories.Begin();
    categories.Integer(1, c);
    categories.Text(2, kCategoryNames[c - 1]);
    // Deals the categories out over the aisles in turn: category 4 gives 1 + 3 % 4 = 4, category 5
    // gives 1 + 4 % 4 = 1.
    categories.Integer(3, 1 + (c - 1) % kAisles);
    categories.Insert();
  }
  categories.Close();
  EngineInserter aisles(directory + "/aisles.DAT");
  for (int a = 1; a <= kAisles; ++a) {
    aisles.Begin();
    aisles.Integer(1, a);
    aisles.Text(2, kAisleNames[a - 1]);
    aisles.Insert();
  }
  aisles.Close();
}

void MakeSqliteTables(const std::string& path, const std::vector<Item>& items) {
  std::filesystem::remove(path);
  SqliteDb db(path);
  db.Exec(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, category INTEGER, price REAL, quantity INTEGER, "
      "added INTEGER)");
  db.Exec("CREATE INDEX ByCategory ON items (category)");
  db.Exec("CREATE INDEX ByPrice ON items (price)");
  db.Exec("CREATE TABLE categories (id INTEGER PRIMARY KEY, name TEXT, aisle INTEGER)");
  db.Exec("CREATE TABLE aisles (id INTEGER PRIMARY KEY, name TEXT)");
  // One transaction holds all the inserts; without it SQLite would commit each row by itself,
  // which is far slower.
  db.Exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), "INSERT INTO items VALUES (?, ?, ?, ?, ?, ?)", -1, &insert, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db.Handle()));
  for (const Item& item : items) {
    sqlite3_bind_int(insert, 1, item.id);
    // SQLITE_STATIC makes SQLite keep the pointer without a copy, so item.name must stay unchanged
    // until the step below is done.
    sqlite3_bind_text(insert, 2, item.name.c_str(), static_cast<int>(item.name.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, item.category);
    sqlite3_bind_double(insert, 4, item.price);
    sqlite3_bind_int(insert, 5, item.quantity);
    sqlite3_bind_int(insert, 6, item.added);
    const int status = sqlite3_step(insert);
    sqlite3_reset(insert);
    if (status != SQLITE_DONE) {
      sqlite3_finalize(insert);
      throw std::runtime_error(std::string("sqlite insert: ") + sqlite3_errmsg(db.Handle()));
    }
  }
  sqlite3_finalize(insert);
  for (int c = 1; c <= kCategories; ++c)
    db.Exec("INSERT INTO categories VALUES (" + std::to_string(c) + ", '" + kCategoryNames[c - 1] + "', " +
            std::to_string(1 + (c - 1) % kAisles) + ")");
  for (int a = 1; a <= kAisles; ++a)
    db.Exec("INSERT INTO aisles VALUES (" + std::to_string(a) + ", '" + kAisleNames[a - 1] + "')");
  db.Exec("COMMIT");
}

}  // namespace

void MakeItemTables(const std::string& engineDirectory, const std::string& sqlitePath, int rows, uint64_t seed) {
  ItemGenerator generator(seed);
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(rows));
  for (int32_t id = 1; id <= rows; ++id) items.push_back(generator.Next(id));
  MakeEngineTables(engineDirectory, items);
  MakeSqliteTables(sqlitePath, items);
}

}  // namespace sqlbench
