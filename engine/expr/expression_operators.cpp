// The operators of expressions over computed operands.
#include <cmath>
#include <limits>

#include "engine/expr/expression_eval.h"
#include "engine/expr/expression_numbers.h"
#include "engine/expr/expression_strings.h"
#include "engine/expr/expression_types.h"

namespace {

constexpr int64_t MSecsPerDay64 = 86'400'000;
// Timestamps beyond this many milliseconds are not real moments (year 9999
// ends near 3.2e14); it keeps every conversion to int64 defined.
constexpr double MaxTimestampMSecs = 1e17;

// Readers test for non-zero (see IsTrueValue), so they do not depend on the exact value of
// ExpressionTrue.
void WriteBoolean(ExpressionValue& result, bool value) {
  SetValueU16(result, value ? ExpressionTrue : 0);
  result.DataType = fcBoolean;
  result.Size = 2;
}

// Unlike SetOverflowed, this leaves the value bytes and the Overflowed flag alone, so a plain NULL
// can be told from an overflow.
void SetNullResult(ExpressionValue& result) {
  result.IsNull = 1;
}

ValueOrder Order(double a, double b) {
  if (a < b) return ValueOrder::Less;
  if (a > b) return ValueOrder::Greater;
  if (a == b) return ValueOrder::Equal;
  return ValueOrder::Unordered;  // NaN
}

// For types with a total order; there is no Unordered outcome, so doubles go through Order
// instead.
template <typename T>
ValueOrder Order3(T a, T b) {
  return a < b ? ValueOrder::Less : (a > b ? ValueOrder::Greater : ValueOrder::Equal);
}

// A timestamp's milliseconds, rounded; nothing when not a real moment.
std::optional<int64_t> TimestampMSecs(const ExpressionValue& v) {
  double ms = IsNullValue(v) ? 0.0 : GetValueF64(v);
  // Written as a negated <= so that a NaN, for which the comparison is false, is refused too.
  if (!(std::fabs(ms) <= MaxTimestampMSecs)) return std::nullopt;
  return std::llround(ms);
}

int32_t ReadI32(const ExpressionValue& v) { return IsNullValue(v) ? 0 : GetValueI32(v); }

bool FitsI32(int64_t x) {
  return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

void WriteI32OrOverflow(ExpressionValue& result, int64_t x) {
  if (FitsI32(x))
    SetValueI32(result, static_cast<int32_t>(x));
  else
    SetOverflowed(result);
}

// Refuses infinities and NaN alike, so a float result that is stored is finite.
void WriteDoubleOrOverflow(ExpressionValue& result, double x) {
  if (std::isfinite(x))
    SetValueF64(result, x);
  else
    SetOverflowed(result);
}

bool IsDivisorZero(const ExprNumber& n) {
  switch (n.form) {
    case ExprNumber::Float:
      return n.real == 0.0;
    default:
      // ReadNumber sets the mantissa for integers as well, so this test serves both remaining
      // forms.
      return n.mantissa == 0;
  }
}

// + - * / over two numbers, written as `type` (fcInteger, fcFloat or fcBCD).
void Arithmetic(uint32_t op, const ExprNumber& a, const ExprNumber& b, FieldTypeCode type,
                ExpressionValue& result) {
  // Division by zero yields NULL, not an overflow. Testing here, before the split by type, covers
  // the float and decimal divisions below.
  if (op == opDivide && IsDivisorZero(b)) {
    SetNullResult(result);
    return;
  }
  if (type == fcFloat) {
    // Integer / integer arrives here as well, because BinaryResultType makes it fcFloat: 7 / 2 is
    // 3.5.
    double x = NumberAsDouble(a), y = NumberAsDouble(b);
    double r = op == opAdd ? x + y : op == opSubtract ? x - y : op == opMultiply ? x * y : x / y;
    WriteDoubleOrOverflow(result, r);
    return;
  }
  if (type == fcInteger) {
    int64_t x = a.integer, y = b.integer;  // 32-bit operands: no int64 overflow
    // No case for division is needed, since BinaryResultType does not give fcInteger for opDivide.
    WriteI32OrOverflow(result, op == opAdd ? x + y : op == opSubtract ? x - y : x * y);
    return;
  }
  // Decimal, exact, with the larger number of places.
  int d = a.decimals > b.decimals ? a.decimals : b.decimals;
  __int128 m;
  switch (op) {
    case opAdd:
      m = ScaledMantissa(a, d) + ScaledMantissa(b, d);
      break;
    case opSubtract:
      m = ScaledMantissa(a, d) - ScaledMantissa(b, d);
      break;
    case opMultiply:
      // The raw product has the places of both operands together, so the surplus is rounded off.
      // 1.25 * 0.5 is 125 * 5 = 625 with 3 places; d is 2, so 625 / 10 rounds to 63, which is
      // 0.63.
      m = DivideRounded(a.mantissa * b.mantissa, PowerOfTen(a.decimals + b.decimals - d));
      break;
    default:
      // Scaling the dividend first makes the quotient come out with d places. 10.0 / 0.03 has
      // mantissas 100 and 3 and d = 2; the power is 2 + 2 - 1 = 3, so 100000 / 3 gives 33333,
      // which is 333.33. The power cannot be negative because d is at least a.decimals.
      m = DivideRounded(a.mantissa * PowerOfTen(d + b.decimals - a.decimals), b.mantissa);
      break;
  }
  ScaledDecimal encoded;
  if (EncodeDecimal(m, d, encoded)) {
    SetValueI64(result, encoded);
    // The places are kept twice, in the encoded value and in Scale, and the two must agree.
    result.Scale = static_cast<uint8_t>(d);
  } else {
    SetOverflowed(result);
  }
}

// Date, time and timestamp arithmetic with days, milliseconds and differences.
void DateArithmetic(uint32_t op, const ExpressionValue& l, const ExpressionValue& r,
                    FieldTypeCode type, ExpressionValue& result) {
  // Puts the date on one side whatever the operand order, so 3 + date and date + 3 share the code
  // below. With two dates or two times, the left one is dateSide.
  bool leftDate = IsDateTimeType(l.DataType);
  const ExpressionValue& dateSide = leftDate ? l : r;
  const ExpressionValue& other = leftDate ? r : l;
  std::optional<ExprNumber> number = ReadNumber(other);
  // ReadNumber gives nothing for a date or time, so in date - date the right operand's own 32-bit
  // value becomes n. NULL counts as 0 either way.
  int64_t n = number ? number->integer : ReadI32(other);
  if (dateSide.DataType == fcTimestamp) {
    std::optional<int64_t> ms = TimestampMSecs(dateSide);
    if (!ms) {
      SetOverflowed(result);
      return;
    }
    // The integer counts days while the timestamp is in milliseconds, so subtracting 1 takes off
    // 86,400,000. Negating n is enough for subtraction because CheckBinaryOperands accepts a
    // timestamp on the left of a minus but not on the right.
    double shifted = static_cast<double>(*ms + (op == opSubtract ? -n : n) * MSecsPerDay64);
    if (std::fabs(shifted) <= MaxTimestampMSecs)
      SetValueF64(result, shifted);
    else
      SetOverflowed(result);
    return;
  }
  int64_t base = ReadI32(dateSide);
  if (type == fcInteger)  // date - date, time - time
    WriteI32OrOverflow(result, base - n);
  else
    WriteI32OrOverflow(result, op == opSubtract ? base - n : base + n);
}

// A NULL operand adds nothing, so NULL + 'ab' is 'ab'. The result is NULL when the stored text is
// empty, which keeps empty text and NULL the same thing.
void Concatenate(const ExpressionValue& l, const ExpressionValue& r, ExpressionValue& result) {
  std::string text;
  if (!IsNullValue(l)) text = GetValueText(l);
  if (!IsNullValue(r)) text += GetValueText(r);
  SetValueText(result, text);
  result.IsNull = GetValueText(result).empty() ? 1 : 0;
}

}  // namespace

// NULL counts as not true, which makes AND, OR and NOT two-valued: NOT of a NULL is true.
bool IsTrueValue(const ExpressionValue& v) { return !IsNullValue(v) && GetValueU16(v) != 0; }

// An overflowed value is also NULL, so operators that take it as an operand treat it as NULL.
void SetOverflowed(ExpressionValue& v) {
  v.Value.fill(0);
  v.IsNull = 1;
  v.Overflowed = 1;
}

// Gives nothing for a pair of types that has no order. NULL flags are not checked here, and a NULL
// number would compare as 0, so callers settle NULL operands first.
std::optional<ValueOrder> CompareValues(const ExpressionValue& l, const ExpressionValue& r,
                                        uint8_t languageId, uint8_t sortId) {
  FieldTypeCode lt = l.DataType, rt = r.DataType;
  if (lt == fcString && rt == fcString)
    return Order3(CompareStrings(languageId, sortId, GetValueText(l), GetValueText(r), 0, 0), 0);
  if (lt == fcBoolean && rt == fcBoolean)
    return Order3(GetValueU16(l) != 0, GetValueU16(r) != 0);
  if (IsNumericType(lt) && IsNumericType(rt)) {
    // The dereferences rely on the type test just above, since ReadNumber is empty for non-numeric
    // types.
    ExprNumber a = *ReadNumber(l), b = *ReadNumber(r);
    if (a.form == ExprNumber::Float || b.form == ExprNumber::Float)
      return Order(NumberAsDouble(a), NumberAsDouble(b));
    int d = a.decimals > b.decimals ? a.decimals : b.decimals;
    // Both mantissas are brought to the larger number of places, so 1.5 (15, 1 place) and 1.50
    // (150, 2 places) compare as 150 and 150 without rounding.
    return Order3(ScaledMantissa(a, d), ScaledMantissa(b, d));
  }
  if ((lt == fcDate && rt == fcDate) || (lt == fcTime && rt == fcTime))
    return Order3(GetValueI32(l), GetValueI32(r));
  // Turns a date's day count into milliseconds so that it can be compared with a timestamp: day 2
  // becomes 172,800,000.
  auto asMSecs = [](const ExpressionValue& v) {
    return v.DataType == fcDate ? static_cast<double>(GetValueI32(v)) * MSecsPerDay64
                                : GetValueF64(v);
  };
  if ((lt == fcDate || lt == fcTimestamp) && (rt == fcDate || rt == fcTimestamp))
    return Order(asMSecs(l), asMSecs(r));
  return std::nullopt;
}

// Logical and comparison operators write a boolean inside the switch and return; arithmetic passes
// through it to the type rules below. Operators or operand types that do not fit return with
// result untouched, so a caller that needs to notice this must check the types beforehand.
void EvaluateBinaryOperator(uint32_t op, const ExpressionValue& l, const ExpressionValue& r,
                            ExpressionValue& result, uint8_t languageId, uint8_t sortId) {
  switch (op) {
    case opAnd:
      WriteBoolean(result, IsTrueValue(l) && IsTrueValue(r));
      return;
    case opOr:
      WriteBoolean(result, IsTrueValue(l) || IsTrueValue(r));
      return;
    case opEqual:
    case opNotEqual: {
      // <> is = inverted, for a NaN too (unequal to everything).
      bool ln = IsNullValue(l), rn = IsNullValue(r);
      bool equal;
      if (ln || rn) {
        // Two NULLs are equal, and a NULL differs from every non-null value. The result is itself
        // never NULL.
        equal = ln && rn;
      } else {
        std::optional<ValueOrder> c = CompareValues(l, r, languageId, sortId);
        if (!c) return;
        equal = *c == ValueOrder::Equal;
      }
      WriteBoolean(result, op == opEqual ? equal : !equal);
      return;
    }
    case opGreater:
    case opLess:
    case opGreaterEqual:
    case opLessEqual: {
      // With a NULL on either side each ordering is false, so NULL >= NULL is false although NULL
      // = NULL is true.
      if (IsNullValue(l) || IsNullValue(r)) {
        WriteBoolean(result, false);
        return;
      }
      std::optional<ValueOrder> c = CompareValues(l, r, languageId, sortId);
      if (!c) return;
      const bool less = *c == ValueOrder::Less, greater = *c == ValueOrder::Greater;
      const bool equal = *c == ValueOrder::Equal;  // a NaN is in no order
      WriteBoolean(result, op == opGreater ? greater
                           : op == opLess  ? less
                           : op == opGreaterEqual ? greater || equal
                                                  : less || equal);
      return;
    }
    default:
      if (!IsArithmeticOperator(op)) return;
  }
  // This check protects the rest: the ReadNumber dereferences in the last line need two numeric
  // operands, and DateArithmetic needs a valid pairing.
  if (!CheckBinaryOperands(op, l.DataType, r.DataType)) return;
  FieldTypeCode type = BinaryResultType(op, l.DataType, r.DataType);
  result.DataType = type;
  result.SubType = BinaryResultSubtype(op, l.DataType, l.SubType, r.DataType, r.SubType);
  if (type == fcString) {
    Concatenate(l, r, result);
    // Counts the terminating 0, so 'ab' has size 3. It is taken after Concatenate because it
    // measures the stored text.
    result.Size = static_cast<uint8_t>(GetValueText(result).size() + 1);
    return;
  }
  result.Size = FixedTypeSize(type);
  // Arithmetic sets Scale again for a decimal result; the other types keep 0.
  result.Scale = 0;
  if (IsDateTimeType(l.DataType) || IsDateTimeType(r.DataType))
    DateArithmetic(op, l, r, type, result);
  else
    Arithmetic(op, *ReadNumber(l), *ReadNumber(r), type, result);
}

// An operator outside these three leaves result untouched.
void EvaluateUnaryOperator(uint32_t op, const ExpressionValue& operand, ExpressionValue& result) {
  switch (op) {
    case opIsNull:
      WriteBoolean(result, IsNullValue(operand));
      break;
    case opIsNotNull:
      WriteBoolean(result, !IsNullValue(operand));
      break;
    case opNot:
      WriteBoolean(result, !IsTrueValue(operand));
      break;
    default:
      break;
  }
}

// String equality with an optional prefix length and case folding. With partialLength 3, 'abcd'
// equals 'abcx'; with 0 the whole texts count.
void EvaluateCompareNode(uint32_t op, uint8_t partialLength, uint8_t caseInsensitive,
                         const ExpressionValue& l, const ExpressionValue& r,
                         ExpressionValue& result, uint8_t languageId, uint8_t sortId) {
  if (op != opEqual && op != opNotEqual) return;
  bool ln = IsNullValue(l), rn = IsNullValue(r);
  bool equal;
  // NULLs are settled before the string check, so they compare whatever the operand types are.
  if (ln || rn) {
    equal = ln && rn;
  } else {
    if (l.DataType != fcString || r.DataType != fcString) return;
    equal = CompareStrings(languageId, sortId, GetValueText(l), GetValueText(r), partialLength,
                           caseInsensitive) == 0;
  }
  WriteBoolean(result, op == opEqual ? equal : !equal);
}
