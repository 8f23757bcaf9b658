/*
 * Turns the expression text of a calculated field into a checked tree whose column nodes carry the
 * numbers and types of the table's fields. The lexer feeds the parser, and CheckExpression then
 * gets ResolveTableField as its column lookup. An empty expression or any failure gives nullptr,
 * so no exception reaches the caller.
 */
#include "sql/calculated_field_compiler.h"

#include <vector>

#include "engine/table/data_file.h"
#include "engine/expr/expression_check.h"
#include "platform/win1252.h"
#include "sql/parse/sql_expression_parser.h"
#include "sql/parse/sql_lexer.h"

namespace {

// A column of the expression: a physical field of the table, by name.
bool ResolveTableField(void* data, ExpressionNode& node) {
  // data is the table address that CompileCalculatedField passes to CheckExpression.
  auto& table = *static_cast<TDataFile*>(data);
  if (!node.CorrelationName.empty() || node.ColumnName.empty() || node.ColumnName == "*")
    return false;
  // Field numbers start at 1, and the first name that matches without regard to case wins.
  for (uint16_t n = 1; n <= table.FieldCount(); ++n) {
    const FieldDescriptor& f = table.GetFieldDesc(false, n);
    if (!AnsiSameText(f.name, node.ColumnName)) continue;
    node.FieldNumber = n;
    node.DataType = f.type;
    node.SubType = f.subtype;
    node.Size = f.storageSize;
    node.Scale = f.storageDecimals;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<ExpressionNode> CompileCalculatedField(TDataFile& table,
                                                       const FieldDescriptor& field) {
  if (field.expression.empty()) return nullptr;
  try {
    SqlLexer lexer;
    lexer.SetText(field.expression);
    lexer.NextToken();
    std::vector<ExpressionNode*> params;  // none: markers are not allowed
    SqlExpressionParser parser(lexer, params);
    const std::string context = "calculated field " + field.name;
    ExpressionPtr tree = parser.ParseCondition(pfPredicates, context);
    // Text left after a complete condition rejects the whole expression.
    if (!lexer.IsToken(tkEnd)) return nullptr;
    CheckExpression(ec::Sql, context, *tree, &table, &ResolveTableField);
    return tree;
  } catch (...) {
    return nullptr;  // the field keeps what is stored in it
  }
}
