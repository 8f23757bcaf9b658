// Evaluation of expression trees against one record. The record is reached
// only through the caller's TColumnValueFunc, so one evaluator serves a data
// file, an index cursor and a query. The tree is never changed.
//
// Value rules (two-valued logic):
//   = and <>   NULL = NULL is true, x = NULL means x IS NULL; a NULL against a
//              value is false for = and true for <>. <> is always = inverted:
//              a NaN is unequal to everything, itself included.
//   < > <= >=  false when either side is NULL or a NaN (BETWEEN likewise).
//   AND OR NOT a NULL boolean reads as false.
//   + - * /    a NULL operand counts as 0 (an empty text for concatenation);
//              division by zero gives NULL.
//   Overflow   a step whose result is beyond its type (a 32-bit integer, a
//              decimal, a day or millisecond count, a timestamp) or a float
//              that is not finite overflows: its value is NULL, and so is
//              every value computed from it (operators + - * / and
//              functions), whatever the other operands. The first test above
//              it (comparison, predicate, IS NULL, AND, OR, NOT) sees a plain
//              NULL and follows the rules above.
//   LIKE       false with a NULL operand; NOT LIKE, NOT IN and NOT BETWEEN are
//              the inverse of their positive forms.
//   Texts      a text result that is empty is NULL, as an empty stored text is.
// Decimals are computed exactly with the larger number of places of their
// operands. Booleans produced are 0 and 0xFFFF; any non-zero value reads true.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/expr/expression_node.h"

// Fills out.Value and out.IsNull from record for the column node `column`
// (FieldNumber, SourceTable and DataType tell which field). out starts as a
// copy of the column's own value fields. Its result is ignored.
using TColumnValueFunc = std::function<bool(void* context, const void* record,
                                            const ExpressionNode& column, ExpressionValue& out)>;

struct EvaluationContext {
  const void* Record = nullptr;
  void* Context = nullptr;
  TColumnValueFunc ColumnValue;
  uint8_t LanguageId = 0;
  uint8_t SortId = 0;
};

// Computes node into out (its type fields included). A tree nested deeper than
// MaxExpressionDepth raises 10051 (invalid filter expression); nothing else
// is raised by the evaluator itself.
void EvaluateExpressionValue(const ExpressionNode& node, const EvaluationContext& ctx,
                             ExpressionValue& out);

// A new constant node: node's own fields (without operands) with the result's
// value, null flag and type; Kind is nkConstant. Owned by the caller.
ExpressionPtr EvaluateExpression(const ExpressionNode& node, const void* record, void* context,
                                 const TColumnValueFunc& columnValue, uint8_t languageId,
                                 uint8_t sortId);

// The operator over two computed operands, written into result. Pairs outside
// the type rules leave result as it was (for comparisons: false).
void EvaluateBinaryOperator(uint32_t op, const ExpressionValue& left, const ExpressionValue& right,
                            ExpressionValue& result, uint8_t languageId, uint8_t sortId);
// IS NULL, IS NOT NULL, NOT.
void EvaluateUnaryOperator(uint32_t op, const ExpressionValue& operand, ExpressionValue& result);
// String = and <> over the first partialLength characters (0: whole texts),
// optionally ignoring case.
void EvaluateCompareNode(uint32_t op, uint8_t partialLength, uint8_t caseInsensitive,
                         const ExpressionValue& left, const ExpressionValue& right,
                         ExpressionValue& result, uint8_t languageId, uint8_t sortId);

// How two values compare; Unordered when a float among them is a NaN.
enum class ValueOrder : uint8_t { Less, Equal, Greater, Unordered };

// The order of two comparable values (texts, numbers, booleans, dates with
// dates or timestamps, times, timestamps); nothing for other pairs. NULL flags
// are not looked at.
std::optional<ValueOrder> CompareValues(const ExpressionValue& left, const ExpressionValue& right,
                                        uint8_t languageId, uint8_t sortId);

// The truth of a boolean value: non-zero and not NULL.
bool IsTrueValue(const ExpressionValue& v);

// Makes v an overflowed value: NULL, Overflowed, its value area cleared.
void SetOverflowed(ExpressionValue& v);
