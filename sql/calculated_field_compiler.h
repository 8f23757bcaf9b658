// The compiler of tables' calculated fields: a field's expression text is
// parsed with the SQL expression grammar (no aggregates, no parameters, no
// "*") and checked against the table's own physical fields.
//
// InstallCalculatedFieldCompiler hands it to every data file of the process
// (once; later calls do nothing). The SQL engine installs it whenever it
// opens tables, so calculated fields read through a query are computed.
#pragma once

#include <memory>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

class TDataFile;

// The checked tree of field's expression over table; null when the text
// does not parse, names an unknown column or does not type-check.
std::unique_ptr<ExpressionNode> CompileCalculatedField(TDataFile& table, const FieldDescriptor& field);

void InstallCalculatedFieldCompiler();
