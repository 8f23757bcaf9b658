// Limits of a SELECT statement. Statement text is never trusted: whatever
// it asks for beyond these is refused with 11949 before it can exhaust the
// stack or memory. All lie at or below what the expression layer guarantees.
#pragma once

#include <cstddef>

#include "engine/expr/expression_node.h"
#include "engine/expr/value_conversion.h"
#include "engine/format/index_descriptor.h"
#include "engine/table/table_definition.h"

namespace sql_limits {

// Parser recursion: parentheses, NOT, function arguments and the right-hand
// operands of comparisons and predicates, counted together.
inline constexpr int MaxNesting = MaxExpressionDepth;
// Depth of any tree the parser hands out (the checker's and evaluator's limit).
inline constexpr int MaxTreeDepth = MaxExpressionDepth;
// Values in one IN list.
inline constexpr int MaxInListItems = 10000;
// Expression nodes of one statement.
inline constexpr int MaxNodes = 100000;
// A string constant keeps its length in one byte with its terminator, and a
// value area holds 255 characters: longer texts are refused, never cut.
inline constexpr size_t MaxStringConstant = 250;
// Result columns: the result table holds 1024 fields with its row number.
inline constexpr int MaxResultColumns = 1023;
// Source tables of one statement.
inline constexpr int MaxSourceTables = 255;
// Characters of a result column's name (a field name's limit).
inline constexpr size_t MaxColumnName = kFieldNameMax;
// Bytes of an expression column's value (a string field's largest size).
inline constexpr int MaxColumnSize = kMaxFieldValueSize;
// ORDER BY, GROUP BY and DISTINCT columns each become the key fields of one
// index of the result table, which keys its primary field (the row number)
// as well.
inline constexpr int MaxSortItems = kMaxIndexKeyFields - 1;

}  // namespace sql_limits
