/*
 * Checks an expression tree before use and completes it in place. The walk goes down to the
 * operands first, has a callback resolve column names, and then derives each operator's type, size
 * and scale from its operands. On the way it rewrites parts of the tree: quoted strings may become
 * columns, text constants compared with dates become date values, and bare boolean operands become
 * comparisons with True. The first error throws with the caller's code and context, leaving the
 * changes made so far in the tree.
 */
#include "engine/expr/expression_check.h"

#include <algorithm>

#include "engine/engine_error.h"
#include "engine/expr/expression_types.h"
#include "platform/conversions.h"
#include "platform/date_time.h"

namespace {

// Limits FROM, FOR and the length of a concatenation in characters. A string's Size is one more
// than its character count, so the largest here is 251, which still fits the 8-bit Size.
constexpr int MaxFromFor = 250;

const char* KindWord(const ExpressionNode& n) {
  switch (n.Kind) {
    case nkColumn:
      return "column";
    case nkConstant:
      return "constant";
    case nkFunction:
      return "function";
    default:
      return "expression";
  }
}

const char* OperatorLabel(uint32_t op) {
  switch (op) {
    case opLike: return "LIKE";
    case opNotLike: return "NOT LIKE";
    case opBetween: return "BETWEEN";
    case opNotBetween: return "NOT BETWEEN";
    case opIn: return "IN";
    case opNotIn: return "NOT IN";
    case opSum: return "SUM";
    case opMin: return "MIN";
    case opMax: return "MAX";
    case opAvg: return "AVG";
    case opUpper: return "UPPER";
    case opLower: return "LOWER";
    default: return "";
  }
}

// Keeps date conversion and boolean wrapping to operands whose values come from data or a call;
// two constants compared with each other are not converted.
bool IsColumnOrFunction(const ExpressionNode& n) {
  return n.Kind == nkColumn || n.Kind == nkFunction;
}

bool IsIntegerConstant(const ExpressionNode& n) {
  return n.Kind == nkConstant && n.DataType == fcInteger;
}

class Checker {
 public:
  Checker(EngineErrorCode code, const std::string& context, void* data,
          const TColumnResolveFunc& resolve)
      : code_(code), context_(context), data_(data), resolve_(resolve) {}

  void Check(ExpressionNode& n, int depth);

 private:
  // Only the message detail is filled, and among the engine's texts only 11949 has a slot for it.
  // Its prefix "SQL - " takes 6 of the 127 characters shown, so the first 121 of the message are
  // visible.
  [[noreturn]] void Fail(std::string message) const {
    if (message.size() > 255) message.resize(255);
    RaiseEngineError(code_, {}, {}, {}, message);
  }
  std::string In() const { return " in " + context_; }

  // The reference is to the node now in the slot, so it has to be taken after any wrapping that
  // replaces that node.
  ExpressionNode& Operand(const std::unique_ptr<ExpressionNode>& p, const ExpressionNode& n) const {
    if (!p) Fail("Operand missing in expression '" + n.Text + "'" + In());
    return *p;
  }
  // Without a callback each lookup fails. Check sets no type on a column itself, so the parent's
  // tests rely on what the node holds after this call.
  bool Resolve(ExpressionNode& n) const { return resolve_ && resolve_(data_, n); }

  // Turns "Active AND x" into "(Active = True) AND x" when the operand is already typed boolean.
  // The new node inherits the operand's old Parent, so it is linked to the actual parent
  // afterwards.
  void WrapBooleanOperand(std::unique_ptr<ExpressionNode>& slot, ExpressionNode& parent) const {
    if (slot && IsColumnOrFunction(*slot) && slot->DataType == fcBoolean) {
      slot = MakeTrueComparison(std::move(slot));
      slot->Parent = &parent;
    }
  }

  // A text constant meeting a date, time or timestamp: converted once, here.
  void ConvertDateConstant(ExpressionNode& constant, const ExpressionNode& other) const {
    // A NULL constant has no text to parse but still takes the other side's type below, so that
    // the type check accepts it.
    if (!constant.IsNull && !StringToDateValue(constant, other.DataType)) {
      const char* what = other.DataType == fcDate   ? "date"
                         : other.DataType == fcTime ? "time"
                                                    : "date and time";
      Fail(std::string("Invalid ") + what + " constant '" + std::string(GetValueText(constant)) +
           "'" + In());
    }
    constant.DataType = other.DataType;
    constant.Size = other.Size;
    constant.Scale = other.Scale;
  }
  // A converted bound is no longer fcString, so a second call leaves it alone. BETWEEN relies on
  // this, as CheckListElement calls it again for both bounds.
  void ConvertBound(ExpressionNode& bound, const ExpressionNode& tested) const {
    if (IsDateTimeType(tested.DataType) && bound.Kind == nkConstant && bound.DataType == fcString)
      ConvertDateConstant(bound, tested);
  }

  void CheckUnary(ExpressionNode& n, int depth);
  void CheckBinary(ExpressionNode& n, int depth);
  void CheckFunction(ExpressionNode& n, int depth);
  void CheckPredicate(ExpressionNode& n, int depth);
  void CheckListElement(ExpressionNode& element, const ExpressionNode& tested,
                        const ExpressionNode& n, int depth);

  EngineErrorCode code_;
  // Held by reference, like the resolver below, so a Checker must not outlive the arguments of the
  // call that made it.
  const std::string& context_;
  void* data_;
  const TColumnResolveFunc& resolve_;
};

// The root has depth 1, so exactly MaxExpressionDepth levels are accepted. The limit also bounds
// the recursion.
void Checker::Check(ExpressionNode& n, int depth) {
  if (depth > MaxExpressionDepth)
    Fail("Expression nested more than " + std::to_string(MaxExpressionDepth) + " levels deep" +
         In());
  // A quoted name written as a string may name a column.
  if (n.Kind == nkConstant && n.DataType == fcString && !n.IsParameter &&
      (n.QuoteChar == '"' || n.QuoteChar == '[')) {
    // The name goes into the node before the lookup so that the callback can find it there. If the
    // lookup fails the name is removed again and the node stays an ordinary string constant.
    n.ColumnName = std::string(GetValueText(n));
    if (!n.ColumnName.empty()) {
      if (Resolve(n)) {
        n.Kind = nkColumn;
        return;
      }
      n.ColumnName.clear();
    }
  }
  switch (n.Kind) {
    case nkUnary:
      CheckUnary(n, depth);
      break;
    case nkBinary:
      CheckBinary(n, depth);
      break;
    case nkColumn:
      // A "*" is accepted without a lookup, as in COUNT(*).
      if (n.ColumnName != "*" && !Resolve(n))
        Fail("Invalid column name '" + n.ColumnName + "'" + " or table correlation name " + "'" +
             n.CorrelationName + "'" + " specified" + In());
      break;
    case nkFunction:
      CheckFunction(n, depth);
      break;
    case nkPredicate:
      CheckPredicate(n, depth);
      break;
    default:  // constants and string compares carry their types already
      break;
  }
}

void Checker::CheckUnary(ExpressionNode& n, int depth) {
  WrapBooleanOperand(n.Left, n);
  ExpressionNode& operand = Operand(n.Left, n);
  Check(operand, depth + 1);
  if (!CheckUnaryOperand(n.Operator, operand.DataType))
    Fail("Boolean expression expected after NOT operator, instead found '" + operand.Text + "'" +
         " " + context_);
  n.DataType = UnaryResultType();
  n.SubType = UnaryResultSubtype();
  n.Size = FixedTypeSize(fcBoolean);
  n.Scale = 0;
}

void Checker::CheckBinary(ExpressionNode& n, int depth) {
  if (n.Operator == opAnd || n.Operator == opOr) {
    // Wrapping has to come before l and r are bound, or they would refer to the bare operands
    // instead of the comparisons now in the slots.
    WrapBooleanOperand(n.Left, n);
    WrapBooleanOperand(n.Right, n);
  }
  ExpressionNode& l = Operand(n.Left, n);
  ExpressionNode& r = Operand(n.Right, n);
  // Both sides are checked before the date conversion because only then are column types known,
  // and because a quoted constant may turn into a column here and must then not be converted.
  Check(l, depth + 1);
  Check(r, depth + 1);
  // Only a text constant is retyped; a string column stays a string.
  if (r.Kind == nkConstant && r.DataType == fcString && IsColumnOrFunction(l) &&
      IsDateTimeType(l.DataType))
    ConvertDateConstant(r, l);
  else if (l.Kind == nkConstant && l.DataType == fcString && IsColumnOrFunction(r) &&
           IsDateTimeType(r.DataType))
    ConvertDateConstant(l, r);
  if (!CheckBinaryOperands(n.Operator, l.DataType, r.DataType))
    Fail(std::string("Type mismatch between ") + KindWord(l) + " " + "'" + l.Text + "'" +
         " and " + KindWord(r) + " " + "'" + r.Text + "'" + " " + context_);
  n.DataType = BinaryResultType(n.Operator, l.DataType, r.DataType);
  n.SubType = BinaryResultSubtype(n.Operator, l.DataType, l.SubType, r.DataType, r.SubType);
  n.Scale = 0;
  if (n.DataType == fcString) {
    // Each Size includes one extra, and the sum must hold only one: sizes 3 and 4, for 2 and 3
    // characters, give 6. Adding as int avoids wrapping at 8 bits.
    int size = int{l.Size} + int{r.Size} - 1;
    if (size > MaxFromFor + 1)
      Fail("String concatenation '" + n.Text + "' is longer than " + std::to_string(MaxFromFor) +
           " characters" + In());
    n.Size = static_cast<uint8_t>(std::max(size, 1));
  } else {
    n.Size = FixedTypeSize(n.DataType);
    // The larger scale wins: operands with scales 2 and 4 give 4.
    if (n.DataType == fcBCD) n.Scale = std::max(l.Scale, r.Scale);
  }
}

void Checker::CheckFunction(ExpressionNode& n, int depth) {
  switch (n.Operator) {
    case opSum:
    case opMin:
    case opMax:
    case opAvg: {
      ExpressionNode& arg = Operand(n.Left, n);
      Check(arg, depth + 1);
      // MIN and MAX share this rule with SUM and AVG, so a string argument is refused for them
      // too.
      if (!IsNumericType(arg.DataType))
        Fail(std::string(OperatorLabel(n.Operator)) + " aggregate function " +
             "must contain a numeric expression" + In());
      n.DataType = arg.DataType;
      n.SubType = arg.SubType;
      n.Size = arg.Size;
      n.Scale = arg.Scale;
      break;
    }
    case opCount:
      Check(Operand(n.Left, n), depth + 1);
      n.DataType = fcInteger;
      n.Size = 4;
      n.Scale = 0;
      break;
    case opUpper:
    case opLower: {
      ExpressionNode& arg = Operand(n.Left, n);
      Check(arg, depth + 1);
      if (arg.DataType != fcString)
        Fail(std::string("Type mismatch between ") + OperatorLabel(n.Operator) +
             " function and function argument" + In());
      n.DataType = fcString;
      n.Size = arg.Size;
      n.Scale = 0;
      break;
    }
    case opSubstring: {
      ExpressionNode& arg = Operand(n.Left, n);
      Check(arg, depth + 1);
      if (arg.DataType != fcString)
        Fail("Expression argument of SUBSTRING function must be a string" + In());
      // The arguments are chained: FROM is the node's Right, and the optional FOR is the Right of
      // FROM.
      if (!n.Right || !IsIntegerConstant(*n.Right))
        Fail("FROM argument of SUBSTRING function must be an integer constant" + In());
      int from = GetValueI32(*n.Right);
      if (from < 1 || from > MaxFromFor)
        Fail("FROM argument of SUBSTRING function must be an integer constant between 1 and " +
             std::to_string(MaxFromFor) + In());
      // Without FOR the result runs to the end of the source: Size 11 (10 characters) from
      // position 3 leaves 8. An explicit FOR replaces this, even when it exceeds the source.
      int length = int{arg.Size} - from;
      if (const ExpressionNode* forNode = n.Right->Right.get()) {
        if (!IsIntegerConstant(*forNode))
          Fail("FOR argument of SUBSTRING function must be an integer constant" + In());
        length = GetValueI32(*forNode);
        if (length < 1 || length > MaxFromFor)
          Fail("FOR argument of SUBSTRING function must be an integer constant between 1 and " +
               std::to_string(MaxFromFor) + In());
      }
      n.DataType = fcString;
      // A start past the end makes length negative; Size 4 from 9 gives -5, which becomes 0
      // characters and Size 1.
      n.Size = static_cast<uint8_t>(std::max(length, 0) + 1);
      n.Scale = 0;
      break;
    }
    case opTrimLeading:
    case opTrimTrailing:
    case opTrimBoth: {
      ExpressionNode& arg = Operand(n.Left, n);
      Check(arg, depth + 1);
      if (arg.DataType != fcString) Fail("FROM argument of TRIM function must be a string" + In());
      const ExpressionNode* c = n.Right.get();
      // Size 2 means exactly one character. The result keeps the argument's Size, since trimming
      // can only shorten it.
      if (!c || c->Kind != nkConstant || c->DataType != fcString || c->Size != 2)
        Fail("Trim character argument of TRIM function must be a single character constant" +
             In());
      n.DataType = fcString;
      n.Size = arg.Size;
      n.Scale = 0;
      break;
    }
    case opExtractYear:
    case opExtractMonth:
    case opExtractDay: {
      ExpressionNode& arg = Operand(n.Left, n);
      Check(arg, depth + 1);
      if (arg.DataType != fcDate && arg.DataType != fcTimestamp)
        Fail("FROM argument of EXTRACT function must be a date or date and time" + In());
      n.DataType = fcInteger;
      n.Size = 4;
      n.Scale = 0;
      break;
    }
    default:
      break;
  }
}

void Checker::CheckListElement(ExpressionNode& element, const ExpressionNode& tested,
                               const ExpressionNode& n, int depth) {
  const char* label = OperatorLabel(n.Operator);
  ConvertBound(element, tested);
  if (element.Kind != nkConstant)
    Fail(std::string("Constant expression expected after ") + label + " operator, " +
         "instead found " + "'" + element.Text + "'" + In());
  Check(element, depth + 1);
  // Tested as an equality whatever the predicate, because all that matters is whether the two
  // types can be compared.
  if (!CheckBinaryOperands(opEqual, tested.DataType, element.DataType))
    Fail(std::string("Type mismatch between ") + label + " operator and expression " + "'" +
         element.Text + "'" + In());
}

void Checker::CheckPredicate(ExpressionNode& n, int depth) {
  const char* label = OperatorLabel(n.Operator);
  switch (n.Operator) {
    case opLike:
    case opNotLike: {
      ExpressionNode& l = Operand(n.Left, n);
      Check(l, depth + 1);
      if (l.DataType != fcString)
        Fail(std::string("Type mismatch between ") + label + " operator and expression " + "'" +
             l.Text + "'" + In());
      ExpressionNode& r = Operand(n.Right, n);
      if (r.Kind != nkConstant)
        Fail(std::string("Constant expression expected after ") + label + " operator, " +
             "instead found " + "'" + r.Text + "'" + In());
      Check(r, depth + 1);
      if (r.DataType != fcString)
        Fail(std::string("Type mismatch between ") + label + " operator and expression " + "'" +
             r.Text + "'" + In());
      break;
    }
    case opBetween:
    case opNotBetween: {
      ExpressionNode& l = Operand(n.Left, n);
      Check(l, depth + 1);
      ExpressionNode& low = Operand(n.Right, n);
      // The upper bound hangs on the lower bound's Right, not on the predicate node.
      ExpressionNode& high = Operand(low.Right, n);
      ConvertBound(low, l);
      ConvertBound(high, l);
      CheckListElement(low, l, n, depth);
      CheckListElement(high, l, n, depth);
      break;
    }
    case opIn:
    case opNotIn: {
      ExpressionNode& l = Operand(n.Left, n);
      Check(l, depth + 1);
      Operand(n.Right, n);
      // List elements are linked through Right and walked in a loop, so a long list does not count
      // towards the depth limit.
      for (ExpressionNode* e = n.Right.get(); e; e = e->Right.get()) CheckListElement(*e, l, n, depth);
      break;
    }
    default:
      return;
  }
  n.DataType = fcBoolean;
  n.SubType = fsNone;
  n.Size = 2;
  n.Scale = 0;
}

}  // namespace

// The root itself is not wrapped: a lone boolean column stays a column, and a caller wanting a
// comparison has to use MakeTrueComparison. data is handed to the callback unchanged.
void CheckExpression(EngineErrorCode errorCode, const std::string& context, ExpressionNode& node,
                     void* data, const TColumnResolveFunc& resolve) {
  Checker(errorCode, context, data, resolve).Check(node, 1);
}

// Takes ownership of the operand and returns the comparison, which the caller must put in the
// operand's old place. A null operand yields a node without a left side, which CheckExpression
// rejects.
ExpressionPtr MakeTrueComparison(ExpressionPtr operand) {
  auto c = std::make_unique<ExpressionNode>();
  c->Text = '=';  // a char: GCC 12 takes this one-letter literal for an overlap (-Wrestrict)
  c->Kind = nkBinary;
  c->Operator = opEqual;
  c->DataType = fcBoolean;
  if (operand) {
    // Both links are set before the move below empties operand. The old Parent must be read before
    // it is overwritten.
    c->Parent = operand->Parent;
    operand->Parent = c.get();
  }
  c->Left = std::move(operand);
  auto t = std::make_unique<ExpressionNode>();
  t->Text = "True";
  t->Kind = nkConstant;
  SetValueU16(*t, ExpressionTrue);
  t->DataType = fcBoolean;
  t->Size = 2;
  t->Parent = c.get();
  c->Right = std::move(t);
  return c;
}

// Returns true without any change for a target that is not a date or time type. It replaces only
// the stored value; setting the new DataType is left to the caller.
bool StringToDateValue(ExpressionValue& value, FieldTypeCode target) {
  if (!IsDateTimeType(target)) return true;
  std::string_view text = GetValueText(value);
  TDateTime dt = 0;
  bool parsed = target == fcDate   ? TryStrToDate(text, dt)
                : target == fcTime ? TryStrToTime(text, dt)
                                   : TryStrToDateTime(text, dt);
  TTimeStamp ts;
  if (!parsed || !TryDateTimeToTimeStamp(dt, ts)) return false;
  // Cleared only after parsing succeeded, so on failure the text is still there for the caller's
  // error message. It also removes the tail of a text longer than the number stored next.
  value.Value.fill(0);
  if (target == fcDate)
    SetValueI32(value, ts.Date);
  else if (target == fcTime)
    SetValueI32(value, ts.Time);
  else
    SetValueF64(value, static_cast<double>(TimeStampToMSecs(ts)));
  return true;
}
