/*
 * Passes the message to RaiseEngineError under ec::Sql, the arguments between left empty.
 */
#include "sql/sql_error.h"

#include "engine/engine_error.h"

void RaiseSqlError(std::string_view message) { RaiseEngineError(ec::Sql, {}, {}, {}, message); }
