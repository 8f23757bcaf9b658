// The compiler of tables' calculated fields: a field's expression text is
// parsed with the SQL expression grammar (no aggregates, no parameters, no
// "*") and checked against the table's own physical fields.
// Needs no statement: the expression parser works on its own lexer.
// InitializeSqlServices (sql_services.h) hands it to the engine.
#pragma once

#include <memory>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

class TDataFile;

// The checked tree of field's expression over table; null when the text
// does not parse, names an unknown column or does not type-check.
std::unique_ptr<ExpressionNode> CompileCalculatedField(TDataFile& table, const FieldDescriptor& field);
