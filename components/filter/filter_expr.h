// TFilterExpr: the tree of one filter condition and its writer, the one
// writer of the filter blob a cursor reads (engine/filter_blob_reader.h).
//
// Blob (all integers little-endian, offsets in bytes):
//
//   0  u16 version 0
//   2  u16 total size
//   4  u16 node count, always 0xFFFF
//   6  u16 start of the node area: 10
//   8  u16 start of the literal area: 10 + node-area size
//  10  node area | literal area
//
//   node: u32 class, u32 operator, u16 operands by class
//     1 unary     operand node                       (1 IS NULL, 2 IS NOT NULL, 9 NOT)
//     2 binary    left node, right node              (3..8 comparisons, 10 AND, 11 OR)
//     3 compare   case flag, partial length, field node, constant node   (= <> on a string)
//     4 field     field number, literal offset of the zero-terminated name   (operator 13)
//     5 constant  engine type code, size, literal offset of the value        (operator 14)
//
// Node offsets count from the node area (the root at 0), literal offsets
// from the literal area. Nodes are put parent first, so the root stays at 0.
//
// Invariants:
//   1. Every node reachable from a node of this object is owned by it.
//   2. No node is higher than MaxExpressionDepth levels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/dataset_types.h"
#include "components/filter/expr_node.h"
#include "components/filter/filter_field_source.h"

class TFilterExpr {
 public:
  // Fields must outlive this object (not owned).
  TFilterExpr(const TFilterFieldSource& Fields, TFilterOptions Options);
  TFilterExpr(const TFilterExpr&) = delete;
  TFilterExpr& operator=(const TFilterExpr&) = delete;

  // A new node owned by this object, Partial 0. Left and Right must be nodes
  // of this object or nullptr. A node higher than MaxExpressionDepth levels
  // raises a database error.
  TExprNode* NewNode(TExprNodeKind Kind, uint32_t Operator, const Variant& Data, TExprNode* Left,
                     TExprNode* Right);
  // FieldName Operator Value: a field node, a constant node and the operator
  // node over them (returned).
  TExprNode* NewCompareNode(const std::string& FieldName, uint32_t Operator, const Variant& Value);

  // Writes the blob of the condition at Root and answers it (DataSize()
  // bytes, owned by this object, valid until the next call or destruction).
  // Raises a database error, with no blob kept, for everything the
  // condition cannot say (see the texts in db_consts.h and filter_messages.h)
  // and for a blob that would pass 65535 bytes.
  const uint8_t* GetFilterData(TExprNode* Root);
  int DataSize() const { return static_cast<int>(blob_.size()); }
  const std::vector<uint8_t>& Blob() const { return blob_; }

  // The field a field node names; raises "Field '%s' not found", and "Field
  // '%s' cannot be used in a filter expression" for a field that is neither
  // a data field nor an internal calculated one.
  TFilterFieldInfo FieldFromNode(const TExprNode* Node) const;

 private:
  uint16_t PutExprNode(const TExprNode* Node, int Depth);
  uint16_t PutCompareNode(const TExprNode* Node, int Depth);
  uint16_t PutFieldNode(const TFilterFieldInfo& Field);
  uint16_t PutConstant(const TFilterFieldInfo& Field, const Variant& Value);
  uint16_t PutStringConstant(const std::string& Text);
  // A node of class and operator with room for Operands u16 operands;
  // answers its node offset.
  uint16_t PutNode(uint32_t NodeClass, uint32_t Operator, int Operands);
  void SetOperand(uint16_t Node, int Index, uint16_t Value);
  // Appends bytes to the literal area; answers their literal offset.
  uint16_t PutData(const void* Data, size_t Size);
  void CheckSize(size_t Growth) const;

  const TFilterFieldSource& fields_;
  TFilterOptions options_;
  std::vector<std::unique_ptr<TExprNode>> nodes_;  // every node, for freeing
  std::vector<uint8_t> nodeArea_;
  std::vector<uint8_t> literalArea_;
  std::vector<uint8_t> blob_;
};
