// The type checker of expression trees. It annotates a freshly built tree in
// place with DataType, SubType, Size and Scale, resolves column names through
// the caller's TColumnResolveFunc, turns a double-quoted or bracketed string
// constant that names a column into that column, converts text constants
// compared with date, time and timestamp values into those types, and wraps
// boolean columns under NOT, AND and OR in a comparison with TRUE.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_error_code.h"
#include "engine/expr/expression_node.h"

// Checks the tree rooted at node and raises the first error it finds through
// RaiseEngineError(errorCode, "", "", "", message), the message ending with the
// context (the SQL engine passes 11949 and "WHERE or JOIN clause" or "source
// columns"). The tree keeps the changes made before an error. A tree nested
// deeper than MaxExpressionDepth is refused the same way.
void CheckExpression(EngineErrorCode errorCode, const std::string& context, ExpressionNode& node,
                     void* data, const TColumnResolveFunc& resolve);

// The node operand = TRUE: a new "=" node (fcBoolean) whose Left is operand
// and whose Right is the boolean constant TRUE. It takes the operand's place.
ExpressionPtr MakeTrueComparison(ExpressionPtr operand);

// Replaces the text in value by the date (i32 day number), time (i32
// milliseconds) or timestamp (double) it denotes under the format settings.
// False, with value unchanged, when the text is no such value; any other
// target leaves value unchanged and gives true.
bool StringToDateValue(ExpressionValue& value, FieldTypeCode target);
