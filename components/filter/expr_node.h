// TExprNode: one node of a parsed filter condition, before it is written as
// a blob. Nodes are owned by their TFilterExpr; Left and Right point at
// nodes of the same owner.
#pragma once

#include <cstdint>

#include "classlib/variant.h"

enum TExprNodeKind : uint8_t { enField, enConst, enOperator };

struct TExprNode {
  TExprNodeKind Kind = enConst;
  // A comparison of a string field with a prefix of the whole constant
  // (set by locate conditions).
  uint8_t Partial = 0;
  // Operator code of the engine's expressions (opEqual ... opOr); 0 for
  // field and constant nodes.
  uint32_t Operator = 0;
  // Field: its name; constant: Null, the integers 1 and 0 (the true and false
  // words) or the literal's text; operator: nothing.
  Variant Data;
  TExprNode* Left = nullptr;   // owned by the TFilterExpr; a comparison's field
  TExprNode* Right = nullptr;  // owned by the TFilterExpr
  int Height = 1;              // levels from this node down, itself included
};
