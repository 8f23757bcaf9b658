// Conditions as they are evaluated: prefix matches become partial compares,
// constants meet the type of the column they are compared with, and the
// column reader that evaluates a condition over the sources' current records.
#include <cstring>

#include "engine/table/data_file.h"
#include "engine/expr/expression_convert.h"
#include "engine/expr/expression_eval.h"
#include "sql/data_query.h"
#include "sql/query_nodes.h"

namespace {

// The default branch covers <=, so callers must pass one of the six comparison operators: any
// other code would also be shown as "<=".
const char* OperatorText(uint32_t op) {
  switch (op) {
    case opEqual: return "=";
    case opNotEqual: return "<>";
    case opGreater: return ">";
    case opLess: return "<";
    case opGreaterEqual: return ">=";
    default: return "<=";
  }
}

ExpressionPtr Comparison(uint32_t op, ExpressionPtr left, ExpressionPtr right) {
  return BooleanNode(nkBinary, op, OperatorText(op), std::move(left), std::move(right));
}

// A node alone, without its operands.
ExpressionPtr CopyNode(const ExpressionNode& n) {
  auto c = std::make_unique<ExpressionNode>();
  // Assigning through the base part copies the plain fields and leaves Left and Right null, so
  // each caller attaches the operands it wants.
  static_cast<ExpressionNodeFields&>(*c) = static_cast<const ExpressionNodeFields&>(n);
  return c;
}

// The prefix length of a pattern "abc<wild>" (one wildcard, last, after at
// least one character); 0 when the pattern is no such prefix.
int PrefixLength(const ExpressionNode& pattern, char wild, bool refuseUnderscore) {
  // Only a non-null string constant can qualify: "abc*" gives 3, while "*", "abc" and "a*b*" give
  // 0 and are compared in full.
  if (pattern.Kind != nkConstant || pattern.DataType != fcString || pattern.IsNull) return 0;
  const std::string_view text = GetValueText(pattern);
  if (text.size() < 2 || text.back() != wild) return 0;
  if (text.substr(0, text.size() - 1).find(wild) != std::string_view::npos) return 0;
  // In LIKE an underscore stands for any one character, so "a_c%" cannot be reduced to a
  // comparison of its first characters.
  if (refuseUnderscore && text.find('_') != std::string_view::npos) return 0;
  return static_cast<int>(text.size() - 1);
}

// The pattern node is copied, not moved, because the condition tree stays intact. "abc*" gives
// PartialLength 3 and a right operand of Size 4.
ExpressionPtr PrefixCompare(uint32_t op, ExpressionPtr left, const ExpressionNode& pattern, int length) {
  ExpressionPtr n =
      BooleanNode(nkCompare, op, OperatorText(op), std::move(left), CopyNode(pattern));
  n->PartialLength = static_cast<uint8_t>(length);
  n->Right->Size = static_cast<uint8_t>(length + 1);
  return n;
}

}  // namespace

// Reads the column from its source's current record, so the caller must have loaded that record
// first. With no source or no buffer it still returns true and leaves out as it was.
bool TDataQuery::GetColumnValue(void*, const void*, const ExpressionNode& column,
                                ExpressionValue& out) {
  auto* s = static_cast<TSourceDataFile*>(column.SourceTable);
  if (!s || s->RecordBuffer.empty()) return true;
  out.Value.fill(0);
  // Must come before the buffer is read: EnumerateRows zero-fills the buffer of a missing side,
  // and only this flag makes its fields NULL.
  if (s->NullExtended) {
    out.IsNull = 1;
    return true;
  }
  bool isNull = true;
  s->DataFile->GetFieldValue(false, column.FieldNumber, s->RecordBuffer.data(), out.Value.data(),
                             isNull);
  out.IsNull = isNull ? 1 : 0;
  return true;
}

bool TDataQuery::EvaluateCondition(const ExpressionNode& condition) {
  EvaluationContext ctx;
  ctx.Context = this;
  ctx.ColumnValue = &TDataQuery::GetColumnValue;
  ExpressionValue v;
  EvaluateExpressionValue(condition, ctx, v);
  return IsTrueValue(v);
}

// Builds "column op value" with the value in the column's type. The result may instead be a TRUE
// or FALSE constant, so callers that need the right operand check the node's kind first.
ExpressionPtr TDataQuery::CoerceComparison(uint32_t op, const ExpressionNode& column,
                                           const ExpressionNode& value) {
  ExpressionPtr left = CopyFilterCondition(column);
  // Columns inside value are read from the current records. BindLink relies on this to turn the
  // owner's side of a link into a constant.
  ExpressionPtr r = EvaluateExpression(value, nullptr, this, &TDataQuery::GetColumnValue, 0, 0);
  r->Left.reset();
  r->Right.reset();
  if (r->IsNull || r->DataType == fcString || r->DataType == left->DataType)
    return Comparison(op, std::move(left), std::move(r));
  ExpressionValue target;
  target.DataType = left->DataType;
  target.SubType = left->SubType;
  target.Size = left->Size;
  target.Scale = left->Scale;
  std::array<uint8_t, ExpressionValueSize> converted{};
  // The conversion writes to a separate array, so r still holds its original value and type when
  // NotConverted is returned.
  const ConvertStatus status = ConvertValue(*r, r->Value.data(), target, converted.data());
  if (status == ConvertStatus::NotConverted) return Comparison(op, std::move(left), std::move(r));
  r->Value = converted;
  r->DataType = left->DataType;
  r->SubType = left->SubType;
  r->Size = left->Size;
  r->Scale = left->Scale;
  // Stands for a range that every non-null value meets. A plain TRUE would also let NULL columns
  // through. It moves left away, so it can run only once.
  auto notNull = [&] {
    auto null = std::make_unique<ExpressionNode>();
    null->Kind = nkConstant;
    null->Text = "NULL";
    null->IsNull = 1;
    return Comparison(opNotEqual, std::move(left), std::move(null));
  };
  const bool above = op == opGreater || op == opGreaterEqual;
  switch (status) {
    case ConvertStatus::Exact:
      return Comparison(op, std::move(left), std::move(r));
    case ConvertStatus::RoundedDown:  // written value below the constant
    case ConvertStatus::RoundedUp:    // written value above it
      if (op == opEqual) return BooleanConstant(false);
      if (op == opNotEqual) return BooleanConstant(true);
      // The operator absorbs the rounding. If 2.5 is written as 2, "> 2.5" becomes "> 2" and "<
      // 2.5" becomes "<= 2"; written as 3, they become ">= 3" and "< 3".
      if (status == ConvertStatus::RoundedDown)
        return Comparison(above ? opGreater : opLessEqual, std::move(left), std::move(r));
      return Comparison(above ? opGreaterEqual : opLess, std::move(left), std::move(r));
    case ConvertStatus::AboveRange:
    case ConvertStatus::BelowRange: {
      if (op == opEqual) return BooleanConstant(false);
      if (op == opNotEqual) return BooleanConstant(true);
      // For a 16-bit column and the constant 100000 (AboveRange), "<" accepts every non-null value
      // and ">" none; below the range it is the reverse.
      const bool all = (status == ConvertStatus::AboveRange) != above;
      return all ? notNull() : BooleanConstant(false);
    }
    default:
      return Comparison(op, std::move(left), std::move(r));
  }
}

// Rebuilds the condition recursively as a new tree and leaves n unchanged. Columns must already be
// resolved, because CoerceComparison uses their types.
ExpressionPtr TDataQuery::CopyFilterCondition(const ExpressionNode& n) {
  if (IsComparison(n) && n.Left && n.Right) {
    const ExpressionNode* l = n.Left.get();
    const ExpressionNode* r = n.Right.get();
    uint32_t op = n.Operator;
    // Puts the column on the left, as CoerceComparison expects: "5 < x" is handled as "x > 5".
    // Only the local pointers are swapped.
    if (!HasColumn(l) && HasColumn(r)) {
      std::swap(l, r);
      op = MirrorOperator(op);
    }
    // Tested before the coercion below, which would compare the pattern as ordinary text, asterisk
    // included.
    if (op == opEqual || op == opNotEqual) {
      if (int length = PrefixLength(*r, '*', false))
        return PrefixCompare(op, CopyFilterCondition(*l), *r, length);
    }
    if (HasColumn(l) && !HasColumn(r)) return CoerceComparison(op, *l, *r);
    return Comparison(op, CopyFilterCondition(*l), CopyFilterCondition(*r));
  }
  if (n.Kind == nkPredicate && (n.Operator == opLike || n.Operator == opNotLike) && n.Right) {
    if (int length = PrefixLength(*n.Right, '%', true))
      return PrefixCompare(n.Operator == opLike ? opEqual : opNotEqual, CopyFilterCondition(*n.Left),
                           *n.Right, length);
  }
  if (n.Kind == nkPredicate && (n.Operator == opIn || n.Operator == opNotIn) && n.Left) {
    // Elements that no value of the tested type equals drop out.
    ExpressionPtr copy = CopyNode(n);
    copy->Left = CopyFilterCondition(*n.Left);
    ExpressionNode* tail = nullptr;
    // The list is chained through Right, so the copy is rebuilt link by link, with tail at the
    // last element kept.
    for (const ExpressionNode* e = n.Right.get(); e; e = e->Right.get()) {
      ExpressionPtr element;
      if (HasColumn(e)) {
        // An element that reads a column varies by record, so it cannot be converted to a constant
        // here.
        element = CopyNode(*e);
        if (e->Left) element->Left = CopyFilterCondition(*e->Left);
      } else {
        // For an integer column, IN (1, 2.5, 3) keeps 1 and 3: the inexact 2.5 comes back as a
        // FALSE constant rather than a comparison.
        ExpressionPtr c = CoerceComparison(opEqual, *n.Left, *e);
        if (c->Kind != nkBinary) continue;  // never equal
        element = std::move(c->Right);
      }
      ExpressionNode* raw = element.get();
      if (tail)
        tail->Right = std::move(element);
      else
        copy->Right = std::move(element);
      tail = raw;
    }
    if (!copy->Right) return BooleanConstant(n.Operator == opNotIn);
    return copy;
  }
  if (n.Kind == nkPredicate && (n.Operator == opBetween || n.Operator == opNotBetween) && n.Left &&
      n.Right && n.Right->Right && !HasColumn(n.Right.get())) {
    // Each bound is rounded by itself. On an integer column, BETWEEN 1.5 AND 4.5, written as 1 and
    // 4, becomes "> 1 AND <= 4".
    ExpressionPtr low = CoerceComparison(opGreaterEqual, *n.Left, *n.Right);
    ExpressionPtr high = CoerceComparison(opLessEqual, *n.Left, *n.Right->Right);
    ExpressionPtr both = AndNodes(std::move(low), std::move(high));
    if (n.Operator == opBetween) return both;
    return BooleanNode(nkUnary, opNot, "NOT", std::move(both), nullptr);
  }
  ExpressionPtr copy = CopyNode(n);
  if (n.Left) copy->Left = CopyFilterCondition(*n.Left);
  if (n.Right) copy->Right = CopyFilterCondition(*n.Right);
  return copy;
}
