// Reader of filter blobs: the compact, position-independent image of a
// condition tree that the dataset components write for a cursor filter.
//
// Layout (little-endian): u16 version 0, u16 total size, u16 node count
// (0xFFFF), u16 start of the node area, u16 start of the literal area, then
// the node area and the literal area. A node is u32 class, u32 operator and
// u16 operands by class:
//   1 unary    operand node offset                      (IS NULL, IS NOT NULL, NOT)
//   2 binary   left and right node offsets              (= <> > < >= <=, AND, OR)
//   3 compare  case-insensitive flag, partial length, field node, constant node
//   4 field    field number (unused), literal offset of the zero-terminated name
//   5 constant type code, size in bytes, literal offset of the value
// Node offsets count from the node area (the root is at 0, so 0 as an operand
// means none), literal offsets from the literal area. A text constant of size
// 1 (the empty text) is NULL.
//
// Nothing in a blob is trusted: every offset and size is checked against its
// area, and a malformed blob gives no tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

// The descriptor of a field by name; raises 9985 for an unknown name.
using TFilterFieldLookup = std::function<const FieldDescriptor&(const std::string& name)>;

// The tree of the blob's root node, typed (columns from their descriptors,
// comparisons boolean). Null for a malformed blob: wrong version, a total size
// beyond the data or below the header, areas out of order, an offset outside
// its area, a missing operand, an unknown class, operator or constant type, a
// constant whose size does not fit its type, an unterminated text, or nesting
// deeper than MaxExpressionDepth. The lookup's errors propagate.
ExpressionPtr ReadFilterBlob(const uint8_t* blob, size_t size, const TFilterFieldLookup& lookup);
