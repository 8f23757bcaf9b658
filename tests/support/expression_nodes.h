// Expression trees and values for tests, built node by node as the
// parser would: a column of a field, a constant, an operator over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

// Builds expression trees from the leaves up: the value helpers fill an ExpressionValue,
// ConstantNode copies it into a node, and OperatorNode takes ownership of the nodes beneath it.
// Type, size and null mark travel with the value, so they must be set before the constant is made.
inline ExpressionPtr ColumnNode(const FieldDescriptor& f) {
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = nkColumn;
  n->ColumnName = f.name;
  n->FieldNumber = f.fieldNumber;
  n->DataType = f.type;
  n->Size = f.storageSize;
  n->Scale = f.storageDecimals;
  return n;
}
inline ExpressionPtr ConstantNode(const ExpressionValue& v) {
  auto n = std::make_unique<ExpressionNode>();
  // Assigns only the value part of the node; Kind and the children lie outside it.
  static_cast<ExpressionValue&>(*n) = v;
  n->Kind = nkConstant;
  return n;
}
// The result is typed as a two-byte boolean whatever the operator; a unary operator leaves right
// null.
inline ExpressionPtr OperatorNode(uint32_t kind, uint32_t op, ExpressionPtr left,
                                  ExpressionPtr right = nullptr) {
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = kind;
  n->Operator = op;
  n->DataType = fcBoolean;
  n->Size = 2;
  n->Left = std::move(left);
  n->Right = std::move(right);
  return n;
}

inline ExpressionValue IntValue(int32_t x, FieldTypeCode type = fcInteger) {
  ExpressionValue v;
  v.DataType = type;
  if (type == fcSmallInt || type == fcWord || type == fcBoolean) {
    // Keeps the low 16 bits, so -1 is stored as 65535.
    SetValueU16(v, static_cast<uint16_t>(x));
    v.Size = 2;
  } else {
    SetValueI32(v, x);
    v.Size = 4;
  }
  return v;
}
inline ExpressionValue FloatValue(double x, FieldTypeCode type = fcFloat) {
  ExpressionValue v;
  v.DataType = type;
  v.Size = 8;
  SetValueF64(v, x);
  return v;
}
inline ExpressionValue TextValue(const std::string& s) {
  ExpressionValue v;
  v.DataType = fcString;
  SetValueText(v, s);
  // Counts one byte beyond the text: "abc" gives 4. The size is one byte wide, so 254 characters
  // is the longest text it can describe.
  v.Size = static_cast<uint8_t>(s.size() + 1);
  // Empty text counts as null.
  v.IsNull = s.empty() ? 1 : 0;
  return v;
}
inline ExpressionValue DecimalValue(int64_t scaled) {
  ExpressionValue v;
  v.DataType = fcBCD;
  v.Size = 8;
  SetValueI64(v, scaled);
  return v;
}
inline ExpressionValue NullValue() {
  ExpressionValue v;
  v.DataType = fcNull;
  v.IsNull = 1;
  return v;
}
