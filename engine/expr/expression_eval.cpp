// Evaluation of a tree: operands first, then the node's operator, function or
// predicate. Operators over computed values are in expression_operators.cpp.
#include "engine/expr/expression_eval.h"

#include <cmath>
#include <string>

#include "engine/engine_error.h"
#include "engine/expr/expression_numbers.h"
#include "engine/expr/expression_strings.h"
#include "engine/text_utils.h"
#include "platform/date_time.h"

namespace {

constexpr int64_t MSecsPerDay64 = 86'400'000;

// A text result; an empty text is NULL.
void SetTextResult(ExpressionValue& r, std::string_view text) {
  // The text may be a view into r itself, as TRIM passes one, so emptiness is tested on the stored
  // result.
  SetValueText(r, text);
  r.IsNull = GetValueText(r).empty() ? 1 : 0;
}

// Any non-zero value becomes 0, not its bitwise complement. Only the value changes; the NULL flag
// stays.
void Invert(ExpressionValue& r) { SetValueU16(r, GetValueU16(r) == 0 ? ExpressionTrue : 0); }

// The day of a date or timestamp value; nothing when it is no calendar day.
std::optional<int32_t> DayOf(const ExpressionValue& v) {
  int64_t day;
  if (v.DataType == fcTimestamp) {
    double ms = GetValueF64(v);
    // Written as a negated test so that a NaN, for which every comparison is false, is rejected
    // together with values too large for llround.
    if (!(std::fabs(ms) < 1e17)) return std::nullopt;
    int64_t whole = std::llround(ms);
    day = whole / MSecsPerDay64;
    if (whole % MSecsPerDay64 < 0) --day;
  } else if (v.DataType == fcDate) {
    day = GetValueI32(v);
  } else {
    return std::nullopt;
  }
  if (day < MinDateTimeStampDate || day > MaxDateTimeStampDate) return std::nullopt;
  return static_cast<int32_t>(day);
}

// A node that computes a value from its operands (arithmetic, functions), as
// against a test of them (comparisons, predicates, logic).
bool ComputesValue(const ExpressionNode& n) {
  return n.Kind == nkFunction || (n.Kind == nkBinary && IsArithmeticOperator(n.Operator));
}

// Evaluates one tree recursively. The context is held by reference and must outlive the evaluator.
// The overflow flag is the only state shared between levels: each Eval leaves in it whether its
// own result, or that of an earlier sibling, overflowed.
class Evaluator {
 public:
  explicit Evaluator(const EvaluationContext& ctx) : ctx_(ctx) {}

  void Eval(const ExpressionNode& n, ExpressionValue& r, int depth) {
    if (depth > MaxExpressionDepth)
      RaiseEngineError(ec::InvalidFilter, {}, {}, {}, "expression nested too deeply");
    // The operands evaluated below report an overflow here; a value computed
    // from an overflowed one overflows too, a test sees a NULL.
    const bool outer = operandOverflowed_;
    // Cleared so that this node sees only its own operands; the saved flag of earlier siblings is
    // merged back at the end.
    operandOverflowed_ = false;
    // Slices the node to its value part. An operator or function that leaves the result alone
    // therefore yields the node's own value and type fields.
    r = n;  // the node's own value fields
    switch (n.Kind) {
      case nkUnary:
        if (n.Left) {
          ExpressionValue a;
          Eval(*n.Left, a, depth + 1);
          EvaluateUnaryOperator(n.Operator, a, r);
        }
        break;
      case nkBinary:
      case nkCompare:
        if (n.Left && n.Right) {
          ExpressionValue a, b;
          Eval(*n.Left, a, depth + 1);
          Eval(*n.Right, b, depth + 1);
          if (n.Kind == nkBinary)
            EvaluateBinaryOperator(n.Operator, a, b, r, ctx_.LanguageId, ctx_.SortId);
          else
            EvaluateCompareNode(n.Operator, n.PartialLength, n.CaseInsensitive, a, b, r,
                                ctx_.LanguageId, ctx_.SortId);
        }
        break;
      case nkColumn:
        // The callback must fill r itself, since its return value is dropped. Without a callback
        // the column keeps the node's own value fields.
        if (ctx_.ColumnValue) ctx_.ColumnValue(ctx_.Context, ctx_.Record, n, r);
        break;
      case nkFunction:
        if (n.Left) Function(n, r, depth);
        break;
      case nkPredicate:
        if (n.Left && n.Right) Predicate(n, r, depth);
        break;
      default:  // constants are their own value
        break;
    }
    // In (a + b) * 0 an overflow of the sum makes the product overflow too, whereas in (a + b) = 5
    // the comparison keeps its ordinary result and the overflow goes no further.
    if (operandOverflowed_ && ComputesValue(n)) SetOverflowed(r);
    // Keeping outer matters for a second operand: in a + b, evaluating b must not erase an
    // overflow reported by a.
    operandOverflowed_ = outer || r.Overflowed != 0;
  }

 private:
  void Function(const ExpressionNode& n, ExpressionValue& r, int depth) {
    switch (n.Operator) {
      case opSum:
      case opCount:
      case opMin:
      case opMax:
      case opAvg:  // the SQL engine aggregates; here the argument's value
        Eval(*n.Left, r, depth + 1);
        break;
      case opUpper:
      case opLower: {
        // Evaluating into r replaces the function node's type fields by the operand's; the text is
        // then changed in place.
        Eval(*n.Left, r, depth + 1);
        char* text = reinterpret_cast<char*>(r.Value.data());
        if (n.Operator == opUpper)
          UpperCaseValue(ctx_.LanguageId, ctx_.SortId, text, ExpressionValueSize);
        else
          LowerCaseValue(ctx_.LanguageId, ctx_.SortId, text, ExpressionValueSize);
        break;
      }
      case opSubstring: {
        Eval(*n.Left, r, depth + 1);
        if (!n.Right) break;
        std::string_view text = GetValueText(r);
        // FROM and FOR are read straight from their nodes without evaluation, so they must be
        // constants in i32 form.
        int64_t from = GetValueI32(*n.Right);
        int64_t count = n.Right->Right ? GetValueI32(*n.Right->Right)
                                       : static_cast<int64_t>(text.size());
        if (from < 1) from = 1;
        std::string part;
        // substr throws when the start lies beyond the end, hence the test. A count that is too
        // long is harmless: 'abcdef' FROM 3 FOR 10 gives 'cdef'.
        if (count > 0 && from <= static_cast<int64_t>(text.size()))
          part = text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
        SetTextResult(r, part);
        break;
      }
      case opTrimLeading:
      case opTrimTrailing:
      case opTrimBoth: {
        Eval(*n.Left, r, depth + 1);
        // Only the first byte of the unevaluated Right node is used; with no such node, or a zero
        // byte, the text stays as it is.
        char c = n.Right ? static_cast<char>(n.Right->Value[0]) : 0;
        if (c == 0) break;
        std::string_view text = GetValueText(r);
        SetTextResult(r, n.Operator == opTrimLeading    ? TrimCharLeft(text, c)
                         : n.Operator == opTrimTrailing ? TrimCharRight(text, c)
                                                        : TrimChar(text, c));
        break;
      }
      case opExtractYear:
      case opExtractMonth:
      case opExtractDay: {
        // The operand goes into its own value, so r keeps the type fields of the function node.
        ExpressionValue a;
        Eval(*n.Left, a, depth + 1);
        std::optional<int32_t> day = IsNullValue(a) ? std::nullopt : DayOf(a);
        if (!day) {
          r.IsNull = 1;
          break;
        }
        int year, month, dayOfMonth;
        // DateDelta moves the day number, where 1 is 0001-01-01, to the day origin of TDateTime.
        DecodeDate(static_cast<TDateTime>(*day - DateDelta), year, month, dayOfMonth);
        SetValueI32(r, n.Operator == opExtractYear    ? year
                       : n.Operator == opExtractMonth ? month
                                                      : dayOfMonth);
        break;
      }
      default:
        break;
    }
  }

  // The tested value is computed once into a and reused for every list item or bound, while b is
  // overwritten by each of them.
  void Predicate(const ExpressionNode& n, ExpressionValue& r, int depth) {
    ExpressionValue a, b;
    Eval(*n.Left, a, depth + 1);
    bool negated = false;
    switch (n.Operator) {
      case opNotLike:
        negated = true;
        [[fallthrough]];
      case opLike: {
        Eval(*n.Right, b, depth + 1);
        // A NULL or non-text operand counts as no match, so the NOT form gives true for it.
        bool match = !IsNullValue(a) && !IsNullValue(b) && a.DataType == fcString &&
                     b.DataType == fcString && MatchLikePattern(GetValueText(a), GetValueText(b));
        SetValueU16(r, match ? ExpressionTrue : 0);
        break;
      }
      case opNotIn:
        negated = true;
        [[fallthrough]];
      case opIn:
        // Right links to the next item, so an item must be a node whose own evaluation does not
        // use Right, such as a constant or a column.
        for (const ExpressionNode* e = n.Right.get(); e; e = e->Right.get()) {
          Eval(*e, b, depth + 1);
          EvaluateBinaryOperator(opEqual, a, b, r, ctx_.LanguageId, ctx_.SortId);
          if (GetValueU16(r) != 0) break;
        }
        break;
      case opNotBetween:
        negated = true;
        [[fallthrough]];
      case opBetween:
        Eval(*n.Right, b, depth + 1);
        EvaluateBinaryOperator(opGreaterEqual, a, b, r, ctx_.LanguageId, ctx_.SortId);
        if (GetValueU16(r) != 0) {
          // The true left by the lower bound must be cleared first: a pair that cannot be compared
          // leaves r as it was, and the range would then match without its upper bound having been
          // tested.
          SetValueU16(r, 0);
          if (const ExpressionNode* high = n.Right->Right.get()) {
            Eval(*high, b, depth + 1);
            EvaluateBinaryOperator(opLessEqual, a, b, r, ctx_.LanguageId, ctx_.SortId);
          }
        }
        break;
      default:
        // An unknown operator leaves before the boolean type is set, so r keeps the node's own
        // fields.
        return;
    }
    if (negated) Invert(r);
    r.DataType = fcBoolean;
    r.Size = 2;
  }

  const EvaluationContext& ctx_;
  bool operandOverflowed_ = false;  // an operand of the node under evaluation overflowed
};

}  // namespace

void EvaluateExpressionValue(const ExpressionNode& node, const EvaluationContext& ctx,
                             ExpressionValue& out) {
  Evaluator evaluator(ctx);
  // The root counts as depth 1, so a tree of exactly MaxExpressionDepth levels is still accepted.
  evaluator.Eval(node, out, 1);
}

ExpressionPtr EvaluateExpression(const ExpressionNode& node, const void* record, void* context,
                                 const TColumnValueFunc& columnValue, uint8_t languageId,
                                 uint8_t sortId) {
  EvaluationContext ctx{record, context, columnValue, languageId, sortId};
  auto result = std::make_unique<ExpressionNode>();
  // Copies the node without its operands; evaluation then overwrites only the value part. Parent
  // and Operator stay those of the source node.
  static_cast<ExpressionNodeFields&>(*result) = node;
  EvaluateExpressionValue(node, ctx, *result);
  result->Kind = nkConstant;
  return result;
}
