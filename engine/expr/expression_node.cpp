/*
 * Handles the lifetime and copying of expression trees and the raw access to their value areas.
 * Destruction and copying keep their own list of pending nodes, so the depth of a tree costs heap
 * memory and not call stack. The accessors go through the little-endian codec without looking at
 * DataType, so the caller must choose the one that fits.
 */
#include "engine/expr/expression_node.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/format/le_codec.h"

ExpressionNode::~ExpressionNode() {
  // Unlink the children before they die, so no destructor recurses.
  std::vector<ExpressionPtr> pending;
  if (Left) pending.push_back(std::move(Left));
  if (Right) pending.push_back(std::move(Right));
  while (!pending.empty()) {
    // The node dies at the end of this pass with both links already moved out, so its own
    // destructor finds nothing to unlink.
    ExpressionPtr node = std::move(pending.back());
    pending.pop_back();
    if (node->Left) pending.push_back(std::move(node->Left));
    if (node->Right) pending.push_back(std::move(node->Right));
  }
}

ExpressionPtr CopyExpression(const ExpressionNode* node) {
  if (!node) return nullptr;
  auto root = std::make_unique<ExpressionNode>();
  static_cast<ExpressionNodeFields&>(*root) = *node;
  // Each pair holds a source node and its copy, whose fields are done but whose operands are not.
  // New nodes are linked under root at once, so an exception frees the partial copy.
  std::vector<std::pair<const ExpressionNode*, ExpressionNode*>> pending{{node, root.get()}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    if (from->Left) {
      to->Left = std::make_unique<ExpressionNode>();
      static_cast<ExpressionNodeFields&>(*to->Left) = *from->Left;
      pending.emplace_back(from->Left.get(), to->Left.get());
    }
    if (from->Right) {
      to->Right = std::make_unique<ExpressionNode>();
      static_cast<ExpressionNodeFields&>(*to->Right) = *from->Right;
      pending.emplace_back(from->Right.get(), to->Right.get());
    }
  }
  return root;
}

void FreeExpression(ExpressionNode* node) { delete node; }

int16_t GetValueI16(const ExpressionValue& v) {
  return static_cast<int16_t>(le::GetU16(v.Value.data()));
}
uint16_t GetValueU16(const ExpressionValue& v) { return le::GetU16(v.Value.data()); }
int32_t GetValueI32(const ExpressionValue& v) { return le::GetI32(v.Value.data()); }
int64_t GetValueI64(const ExpressionValue& v) {
  return static_cast<int64_t>(le::GetU64(v.Value.data()));
}
double GetValueF64(const ExpressionValue& v) { return le::GetF64(v.Value.data()); }

// The view points into v and holds only while v lives unchanged. Without a terminator the scan
// stops at 255 characters.
std::string_view GetValueText(const ExpressionValue& v) {
  const char* p = reinterpret_cast<const char*>(v.Value.data());
  size_t n = 0;
  while (n < ExpressionValueSize - 1 && p[n] != 0) ++n;
  return std::string_view(p, n);
}

// The number setters write only the bytes of their type; IsNull, DataType and the rest of the area
// stay as they were.
void SetValueI16(ExpressionValue& v, int16_t x) {
  le::PutU16(v.Value.data(), static_cast<uint16_t>(x));
}
void SetValueU16(ExpressionValue& v, uint16_t x) { le::PutU16(v.Value.data(), x); }
void SetValueI32(ExpressionValue& v, int32_t x) { le::PutI32(v.Value.data(), x); }
void SetValueI64(ExpressionValue& v, int64_t x) {
  le::PutU64(v.Value.data(), static_cast<uint64_t>(x));
}
void SetValueF64(ExpressionValue& v, double x) { le::PutF64(v.Value.data(), x); }

void SetValueText(ExpressionValue& v, std::string_view text) {
  // The text may live in v itself: move it first, then clear the tail.
  size_t n = text.size() < ExpressionValueSize - 1 ? text.size() : ExpressionValueSize - 1;
  if (n) std::memmove(v.Value.data(), text.data(), n);
  // n is at most 255, so at least one zero byte always follows the text.
  std::memset(v.Value.data() + n, 0, ExpressionValueSize - n);
}
