/*
 * Swaps a query's SQL text while it is closed, and converts the query to its dataset base.
 */
#include "app/listings/run_statement.h"

#include "components/query/varnel_query.h"

void RunStatement(TVarnelQuery& query, const char* sql) {
  query.Close();
  query.SQL().Clear();
  query.SQL().Add(sql);
  query.Open();
}

TDataSet* QueryDataSet(TVarnelQuery* query) { return query; }
