// The tables the SQL benchmark queries, the same on both sides, from one
// seeded generator:
//   items(id Integer, name String(20), category Integer, price Float,
//         quantity Integer, added Date): primary index on id, secondary
//         indexes "ByCategory" (category) and "ByPrice" (price); SQLite
//         id INTEGER PRIMARY KEY and indexes on category and on price;
//   categories(id, name, aisle): 8 rows, aisles 1 to 4;
//   aisles(id, name): 4 rows.
// A name is 6 to 14 lower-case letters; one item in 50 has category 9, which
// no category row holds (so a LEFT JOIN has rows to keep); a price is a
// whole number of quarters from 0.25 to 1,000 (exact in binary, so sums
// agree to the last bit); quantity 0 to 99; added a day number over ten
// years from 2000-01-01.
#pragma once

#include <cstdint>
#include <string>

namespace sqlbench {

inline constexpr int kCategories = 8;
inline constexpr int kAisles = 4;

// Makes the three tables with rows items: the engine's in engineDirectory
// (items.DAT, ...; the engine runs), SQLite's in the database sqlitePath
// (made afresh).
void MakeItemTables(const std::string& engineDirectory, const std::string& sqlitePath, int rows, uint64_t seed);

}  // namespace sqlbench
