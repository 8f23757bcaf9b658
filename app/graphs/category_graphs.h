// The three category graphs: each chart's title, its graph query's
// statement and the answer's column of bar heights (the name the SQL engine
// gives an unaliased count). Bars are labelled by the column "category".
// There is no graph of the photographs (they have no category).
#pragma once

#include <array>

#include "app/data/datamodule_queries.h"

inline constexpr int kGraphCount = 3;
inline constexpr char kCategoryColumn[] = "category";

struct CategoryGraph {
  const char* chart;  // the small chart's component name
  const char* graph;  // the enlarged chart's component name
  const char* title;
  const char* sql;
  const char* value_column;
};

inline constexpr std::array<CategoryGraph, kGraphCount> kCategoryGraphs = {{
    {"Type1Chart", "Type1Graph", "Journal Entries", kGraphStatements[0], "Count Of type1num"},
    {"Type2Chart", "Type2Graph", "Activity Entries", kGraphStatements[1], "Count Of type2num"},
    {"Type3Chart", "Type3Graph", "Internet Links", kGraphStatements[2], "Count Of type4num"},
}};

// Graph n (1 .. kGraphCount). Requires: 1 <= n <= kGraphCount.
inline const CategoryGraph& GraphOf(int n) { return kCategoryGraphs.at(static_cast<size_t>(n - 1)); }
