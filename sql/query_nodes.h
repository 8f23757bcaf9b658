// Small builders of condition trees shared by the statement's preparation
// and execution. Every node made here is typed (boolean results).
#pragma once

#include <cstdint>
#include <string>

#include "engine/expr/expression_node.h"

// A boolean node kind/op named text over its operands (right may be null).
ExpressionPtr BooleanNode(uint32_t kind, uint32_t op, std::string text, ExpressionPtr left,
                          ExpressionPtr right);
// a AND b; either may be null (the other is returned).
ExpressionPtr AndNodes(ExpressionPtr a, ExpressionPtr b);
// The constant TRUE or FALSE.
ExpressionPtr BooleanConstant(bool value);
// The operator with its operands exchanged: > and <, >= and <= swap.
uint32_t MirrorOperator(uint32_t op);
// True for a comparison = <> > < >= <= of two operands.
bool IsComparison(const ExpressionNode& n);
// True when tree (null allowed) holds a column, resolved or not.
bool HasColumn(const ExpressionNode* tree);
// True when tree reads a calculated field of a source (resolved columns).
// Cursor filters see stored records only, so such a condition is tested on
// the records as read instead.
bool ReadsCalculatedField(const ExpressionNode* tree);
