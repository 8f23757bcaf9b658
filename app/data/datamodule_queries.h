// The data module's queries: StandardUpdateQuery (live, no SQL), the four
// report queries and the three graph queries, each on "Brevant" with the
// lock settings 15 and 100.
#pragma once

#include <array>

class TDatamodule1;

// The statements of the three graph queries (Type1GraphQuery,
// Type2GraphQuery, Type4GraphQuery): the entries per category of journal
// entries, activities and links.
inline constexpr std::array<const char*, 3> kGraphStatements = {
    "select category, count(type1num) from type1 group by category",
    "select category, count(type2num) from type2 group by category",
    "select category, count(type4num) from type4 group by category",
};

// Creates the queries as components of Module and stores them in its members.
void CreateDataModuleQueries(TDatamodule1& Module);
