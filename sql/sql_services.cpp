/*
 * Registers CompileCalculatedField through a static TDataFile call, needing no table.
 */
#include "sql/sql_services.h"

#include "engine/table/data_file.h"
#include "sql/calculated_field_compiler.h"

void InitializeSqlServices() { TDataFile::SetExpressionCompiler(&CompileCalculatedField); }
