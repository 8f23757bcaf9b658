// TFilter: the filter's tree, bitmap and state; reading fields for filters.
#include "engine/table/filter.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/format/le_codec.h"
#include "engine/table/record.h"

// Keeps a condition tree together with the bitmap of records that pass it, and reads record fields
// into expression values. Classify runs whenever a tree arrives, so AND operands are already
// ordered when Evaluate runs. Evaluate copies the caller's starting set into the bitmap and lets
// Optimize narrow it in place. Without a tree, that set is the result.
TFilter::TFilter(TIndexFile& owner, ExpressionPtr tree, bool cumulative)
    : owner_(owner), tree_(std::move(tree)), cumulative_(cumulative) {
  if (tree_) Classify(*tree_);
}

TFilter::~TFilter() = default;

void TFilterDeleter::operator()(TFilter* filter) const { delete filter; }

void TFilter::UpdateExpression(ExpressionPtr tree) {
  tree_ = std::move(tree);
  bitmap_.Free();  // the old result no longer holds
  if (tree_) Classify(*tree_);
}

void TFilter::SetBitmapSize(int32_t n) {
  if (n < 1) {
    bitmap_.Free();
  } else if (bitmap_.Size() != n) {
    bitmap_.Allocate(n);
  }
}

void TFilter::Evaluate(const uint8_t* start, int32_t size) {
  SetBitmapSize(size);
  if (size < 1) return;
  std::memcpy(bitmap_.Data(), start, static_cast<size_t>(size));
  if (tree_) Optimize(bitmap_.Data(), size, *tree_, opAnd);
}

void ReadFieldForFilter(const FieldDescriptor& field, const uint8_t* record, ExpressionValue& out) {
  out.Value.fill(0);
  out.DataType = field.type;
  out.SubType = field.subtype;
  out.Size = field.storageSize;
  out.Scale = field.storageDecimals;
  if (field.IsAutoInc()) {
    le::PutU32(out.Value.data(), RecordIdOf(record));
    out.IsNull = 0;
    return;
  }
  // Zeroing the value first and copying at most ExpressionValueSize - 1 bytes leaves a zero byte
  // at the end, so a text stays terminated.
  const size_t size = std::min<size_t>(field.storageSize, ExpressionValueSize - 1);
  std::memcpy(out.Value.data(), record + field.offset + 1, size);
  out.IsNull = record[field.offset] == 0 ? 1 : 0;
  if (field.type == fcString && out.Value[0] == 0) out.IsNull = 1;  // an empty text is NULL
}

int ExpressionDepth(const ExpressionNode& root) {
  struct Item {
    const ExpressionNode* node;
    int depth;
    bool followRight;
  };
  std::vector<Item> stack{{&root, 1, true}};
  int deepest = 0;
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    const ExpressionNode& n = *item.node;
    if (item.depth > deepest) deepest = item.depth;
    if (n.Left) stack.push_back({n.Left.get(), item.depth + 1, true});
    // A list element's Right is its next sibling, already pushed by the loop below, so it must not
    // count as a child. For x IN (1, 2, 3) the depth is 2, where following Right would give 4.
    if (!n.Right || !item.followRight) continue;
    if (n.Kind == nkPredicate || n.Kind == nkFunction) {
      // List elements and bounds are siblings one level down.
      for (const ExpressionNode* e = n.Right.get(); e; e = e->Right.get())
        stack.push_back({e, item.depth + 1, false});
    } else {
      stack.push_back({n.Right.get(), item.depth + 1, true});
    }
  }
  return deepest;
}
