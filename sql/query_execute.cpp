#include "sql/data_query.h"
#include "sql/sql_error.h"

// Runs come with query execution; until then a statement cannot run.
uint16_t TDataQuery::Execute(TDataFile*& cursor) {
  cursor = nullptr;
  RaiseSqlError("Query execution is not available");
}
