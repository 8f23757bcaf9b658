// StatementQuery: a query component as the listings and graphs drive it: the
// dataset that layouts and charts read, and the setter of its SQL text.
//
//   StatementQuery query{table_query, [table_query](const std::string& sql) {
//     table_query->SQL()->Clear(); table_query->SQL()->Add(sql); }};
//   RunStatement(query, "select * from type1 order by journaldate");
//
// Ownership: dataSet is not owned; the query component must outlive every
// window given this handle.
#pragma once

#include <functional>
#include <string>

class TDataSet;

struct StatementQuery {
  TDataSet* dataSet = nullptr;  // the query component; not owned
  // Replaces the query's SQL text by the one line sql (a query closes first).
  std::function<void(const std::string& sql)> setText;
};

// Closes query, makes sql its text and opens it (the statement runs anew).
// Throws what the open throws; the query then stays closed.
// Requires: query.dataSet and query.setText are set.
void RunStatement(const StatementQuery& query, const std::string& sql);
