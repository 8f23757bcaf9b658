// TFilter: one expression filter of a cursor: a condition tree and the bitmap
// of the physical records that pass it.
//
// Ownership: the filter belongs to one TIndexFile (its Owner, borrowed) and
// owns its bitmap and its condition tree (handed over by move).
//
// Evaluation (filter_optimiser.cpp) answers each part of the condition from
// index ranges where the index gives exactly the answer the record-by-record
// evaluator gives, and reads the records for everything else.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"
#include "engine/table/record_bitmap.h"

class TIndexFile;

// How far index ranges can answer a condition.
enum FilterLevel : int {
  flIndex = 0,    // wholly from index ranges
  flPartly = 1,   // an AND or OR mixing index-served and other operands
  flRecords = 2,  // record by record
};

class TFilter {
 public:
  // tree: the condition, taken over. Classify runs at once and may swap the
  // operands of AND nodes.
  TFilter(TIndexFile& owner, ExpressionPtr tree, bool cumulative);
  ~TFilter();
  TFilter(const TFilter&) = delete;
  TFilter& operator=(const TFilter&) = delete;

  // Replaces the tree (the old one is freed).
  void UpdateExpression(ExpressionPtr tree);

  // n >= 1 sizes the bitmap to n bytes; n < 1 frees it.
  void SetBitmapSize(int32_t n);
  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }
  bool Active() const { return active_; }
  bool Cumulative() const { return cumulative_; }
  const ExpressionNode* Tree() const { return tree_.get(); }
  TIndexFile& Owner() const { return owner_; }
  // The result bitmap; empty until evaluated.
  const RecordBitmap& GetBitmap() const { return bitmap_; }

  // Bitmap := the records of start (size bytes) that pass the condition.
  void Evaluate(const uint8_t* start, int32_t size);

  // --- the optimiser (filter_optimiser.cpp) ---
  // Rates node and puts the better-rated operand of each AND first.
  int Classify(ExpressionNode& node);
  // Replaces the set in bitmap by the records passing node: drawn from the
  // bitmap where records are read, from the whole table where an index
  // answers. mode is the parent's operator (opAnd at the top).
  void Optimize(uint8_t* bitmap, int32_t size, ExpressionNode& node, uint32_t mode);
  // Marks into bitmap (overwritten) the records whose column value, through
  // the selected index, satisfies op against constant (nullptr: none, for IS
  // NULL and IS NOT NULL). The constant must be usable on the index
  // (IndexConstant).
  void IndexCompareToBitmap(uint8_t* bitmap, int32_t size, uint32_t op,
                            const ExpressionNode& column, const ExpressionValue* constant,
                            uint8_t partialLength);

 private:
  int Rate(ExpressionNode& node);
  bool ServedCompare(const ExpressionNode& column, const ExpressionNode* constant, uint32_t op,
                     bool caseInsensitive, uint8_t partialLength);
  void CompareNodeToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node);
  void ListToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node);
  void BetweenToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node);
  void SettleFloatZone(uint8_t* bitmap, int32_t size, uint32_t op, const ExpressionNode& column,
                       const ExpressionValue& constant);

  TIndexFile& owner_;
  ExpressionPtr tree_;
  RecordBitmap bitmap_;
  bool active_ = false;
  bool cumulative_;
};

struct TFilterDeleter {
  void operator()(TFilter* filter) const;
};

// The value of field in record (a record image of the field's table) as an
// expression value: NULL when the presence byte is 0 (or, for a text, when it
// is empty); an AutoInc field is the record ID and never NULL.
void ReadFieldForFilter(const FieldDescriptor& field, const uint8_t* record, ExpressionValue& out);

// Depth of a tree as the evaluator counts it (IN lists and BETWEEN bounds are
// one level below their predicate). Counts without recursion.
int ExpressionDepth(const ExpressionNode& node);
