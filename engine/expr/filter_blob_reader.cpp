/*
 * Rebuilds an expression tree from a flat filter blob made of a header, a node area and a literal
 * area. ReadFilterBlob checks the header, then BlobReader walks down from the first node,
 * following 16-bit offsets to operands, names and constants. Every read of a node or literal goes
 * through a bounds check first, and a failure at any level comes back as null for the whole tree.
 * Field nodes take their type from the caller's lookup, constants from the blob itself.
 */
#include "engine/expr/filter_blob_reader.h"

#include <cstdlib>
#include <cstring>

#include "engine/expr/expression_types.h"
#include "engine/format/le_codec.h"

namespace {

constexpr size_t kHeaderSize = 10;
constexpr uint32_t kUnary = 1, kBinary = 2, kCompare = 3, kField = 4, kConstant = 5;

// Arithmetic operators are not accepted, which is why Node can mark each binary node as boolean.
bool IsBinaryOperator(uint32_t op) {
  return IsComparisonOperator(op) || op == opAnd || op == opOr;
}
bool IsUnaryOperator(uint32_t op) { return op == opIsNull || op == opIsNotNull || op == opNot; }

// Borrows the blob and the lookup without copying them, so both must outlive the reader.
class BlobReader {
 public:
  BlobReader(const uint8_t* blob, size_t nodeStart, size_t literalStart, size_t total,
             const TFilterFieldLookup& lookup)
      : blob_(blob),
        nodeStart_(nodeStart),
        literalStart_(literalStart),
        total_(total),
        lookup_(lookup) {}

  // Null when the node or anything below it is malformed.
  ExpressionPtr Node(size_t offset, int depth) {
    // Offsets may point back to a node already being read; this limit is what ends such a loop.
    if (depth > MaxExpressionDepth) return nullptr;
    // Kind and operator are common to all nodes. Each case below asks for its full length before
    // it reads past these 8 bytes.
    const uint8_t* n = NodeBytes(offset, 8);
    if (!n) return nullptr;
    auto node = std::make_unique<ExpressionNode>();
    node->Kind = le::GetU32(n);
    const uint32_t op = le::GetU32(n + 4);
    switch (node->Kind) {
      case kUnary: {
        if (!IsUnaryOperator(op) || !NodeBytes(offset, 10)) return nullptr;
        node->Operator = op;
        node->Left = Operand(le::GetU16(n + 8), depth);
        if (!node->Left) return nullptr;
        MakeBoolean(*node);
        return node;
      }
      case kBinary: {
        if (!IsBinaryOperator(op) || !NodeBytes(offset, 12)) return nullptr;
        node->Operator = op;
        node->Left = Operand(le::GetU16(n + 8), depth);
        // Right is read only after Left succeeded, so the single test of Right covers both
        // operands.
        node->Right = node->Left ? Operand(le::GetU16(n + 10), depth) : nullptr;
        if (!node->Right) return nullptr;
        MakeBoolean(*node);
        return node;
      }
      case kCompare: {
        if ((op != opEqual && op != opNotEqual) || !NodeBytes(offset, 16)) return nullptr;
        node->Operator = op;
        // The flag at byte 8 is 16 bits wide; any non-zero value is reduced to 1.
        node->CaseInsensitive = le::GetU16(n + 8) != 0 ? 1 : 0;
        node->PartialLength = n[10];
        node->Left = Operand(le::GetU16(n + 12), depth);
        node->Right = node->Left ? Operand(le::GetU16(n + 14), depth) : nullptr;
        if (!node->Right) return nullptr;
        MakeBoolean(*node);
        return node;
      }
      case kField: {
        if (!NodeBytes(offset, 12)) return nullptr;
        std::string name;
        if (!Text(le::GetU16(n + 10), name)) return nullptr;
        // The lookup returns a reference, so there is no result for an unknown name to test here;
        // the lookup has to deal with that case.
        const FieldDescriptor& f = lookup_(name);
        node->ColumnName = name;
        node->FieldNumber = f.fieldNumber;
        node->DataType = f.type;
        node->SubType = f.subtype;
        node->Size = f.storageSize;
        node->Scale = f.storageDecimals;
        return node;
      }
      case kConstant: {
        // The type is at byte 8, the size at 10 and the literal offset at 12, which makes 14
        // bytes.
        if (!NodeBytes(offset, 14)) return nullptr;
        if (!Constant(le::GetU16(n + 8), le::GetU16(n + 10), le::GetU16(n + 12), *node))
          return nullptr;
        return node;
      }
      default:
        return nullptr;
    }
  }

 private:
  // size bytes of the node at offset, or null when they leave the node area.
  const uint8_t* NodeBytes(size_t offset, size_t size) const {
    size_t at = nodeStart_ + offset;
    // A node may end exactly where the literals start. With areas at 10 and 30, 8 bytes at offset
    // 12 end at 30 and pass; 10 bytes do not.
    if (at + size > literalStart_) return nullptr;
    return blob_ + at;
  }
  const uint8_t* LiteralBytes(size_t offset, size_t size) const {
    size_t at = literalStart_ + offset;
    // The limit is the total declared in the header, not the size of the caller's buffer.
    if (at + size > total_) return nullptr;
    return blob_ + at;
  }

  ExpressionPtr Operand(uint16_t offset, int depth) {
    // Offset 0 is the root node, which cannot be an operand, so 0 is free to mean none.
    if (offset == 0) return nullptr;  // absent
    return Node(offset, depth + 1);
  }

  // A zero-terminated name inside the literal area, cut to 255 characters.
  bool Text(uint16_t offset, std::string& text) const {
    const uint8_t* p = LiteralBytes(offset, 1);
    if (!p) return false;
    // Limits the search for the terminator to the blob. LiteralBytes has confirmed one byte, so
    // room is at least 1.
    size_t room = total_ - (literalStart_ + offset);
    const void* end = std::memchr(p, 0, room);
    if (!end) return false;
    text.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(end) - p);
    if (text.size() > 255) text.resize(255);
    return true;
  }

  bool Constant(uint16_t type, uint16_t size, uint16_t offset, ExpressionNode& node) const {
    node.DataType = static_cast<FieldTypeCode>(type);
    if (type == fcString) {
      // The size includes the terminating 0, so even an empty text has size 1.
      if (size < 1 || size > ExpressionValueSize) return false;
      const uint8_t* p = LiteralBytes(offset, size);
      // Requiring a 0 in the last byte guarantees that strlen below stops inside the literal.
      if (!p || p[size - 1] != 0) return false;
      size_t length = std::strlen(reinterpret_cast<const char*>(p));
      // Measured from the text and not from the declared size: 'ab' stored in 4 bytes with two
      // zeros gets size 3.
      node.Size = static_cast<uint8_t>(length + 1);
      if (length == 0) {
        node.IsNull = 1;  // the empty text
        return true;
      }
      std::memcpy(node.Value.data(), p, length);
      return true;
    }
    // Any other constant is of a fixed-size type.
    const uint8_t fixed = FixedTypeSize(static_cast<FieldTypeCode>(type));
    // FixedTypeSize is 0 for a type without a fixed size, which is refused. The exact match also
    // bounds the copy below.
    if (fixed == 0 || size != fixed) return false;
    const uint8_t* p = LiteralBytes(offset, size);
    if (!p) return false;
    std::memcpy(node.Value.data(), p, size);
    node.Size = static_cast<uint8_t>(size);
    // A stored decimal carries its places in its last digit, so 12502 gives Scale 2. The remainder
    // is taken before the absolute value, which avoids overflow for the most negative number.
    if (type == fcBCD)
      node.Scale = static_cast<uint8_t>(std::llabs(static_cast<int64_t>(le::GetU64(p)) % 10));
    return true;
  }

  // Gives the same type and size as the evaluator's WriteBoolean, so nodes and computed results
  // agree.
  static void MakeBoolean(ExpressionNode& node) {
    node.DataType = fcBoolean;
    node.Size = 2;
  }

  const uint8_t* blob_;
  // Positions from the start of the blob, with nodeStart_ <= literalStart_ <= total_ as checked in
  // ReadFilterBlob.
  size_t nodeStart_, literalStart_, total_;
  const TFilterFieldLookup& lookup_;
};

}  // namespace

// Returns null for a blob that is missing, too short, of another version or malformed at any
// depth.
ExpressionPtr ReadFilterBlob(const uint8_t* blob, size_t size, const TFilterFieldLookup& lookup) {
  if (!blob || size < kHeaderSize) return nullptr;
  if (le::GetU16(blob) != 0) return nullptr;  // version
  const size_t total = le::GetU16(blob + 2);
  const size_t nodeStart = le::GetU16(blob + 6);
  const size_t literalStart = le::GetU16(blob + 8);
  // These tests put the areas in order, clear of the header and inside the buffer, and the
  // reader's own bounds checks depend on that. A total smaller than size is accepted, and the
  // bytes after it are not read.
  if (total > size || nodeStart < kHeaderSize || literalStart < nodeStart || literalStart > total)
    return nullptr;
  BlobReader reader(blob, nodeStart, literalStart, total, lookup);
  // The root is the node at offset 0 of the node area.
  return reader.Node(0, 0);
}
