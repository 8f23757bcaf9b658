// SUM, MIN, MAX, AVG and COUNT: NULL values are skipped (COUNT(*) counts
// every row), sums run in 64 bits and must fit the result column, and a
// group without values gives NULL (COUNT gives 0).
#include <limits>

#include "engine/table/data_file.h"
#include "engine/expr/expression_eval.h"
#include "engine/format/scaled_decimal.h"
#include "sql/data_query.h"
#include "sql/sql_error.h"

namespace {

bool IsIntegerType(uint8_t type) {
  return type == fcSmallInt || type == fcInteger || type == fcWord;
}

// Any type not named is read as 32 bits, so callers test IsIntegerType first. A word is read
// unsigned: 65535 stays 65535 instead of becoming -1.
int64_t IntegerOf(const ExpressionValue& v) {
  switch (v.DataType) {
    case fcSmallInt: return GetValueI16(v);
    case fcWord: return GetValueU16(v);
    default: return GetValueI32(v);
  }
}

// Whatever is neither an integer nor a decimal is read as a double, so the argument must be
// numeric.
double FloatOf(const ExpressionValue& v) {
  if (IsIntegerType(v.DataType)) return static_cast<double>(IntegerOf(v));
  if (v.DataType == fcBCD) return DecodeFloatDecimal(GetValueI64(v));
  return GetValueF64(v);
}

[[noreturn]] void Overflow(const TResultDataField& c) {
  RaiseSqlError("Aggregate value of column '" + c.Alias + "' exceeds the range of its data type");
}

}  // namespace

// Adds the current source row to the states of one group, which must have one entry for each
// result column, at the same index. It is called while the source records are still current, since
// arguments are evaluated from them.
void TDataQuery::FoldAggregates(std::vector<TAggregateState>& states) {
  EvaluationContext ctx;
  ctx.Context = this;
  ctx.ColumnValue = &TDataQuery::GetColumnValue;
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TResultDataField& c = *Columns[i];
    if (c.Aggregate == agNone) continue;
    TAggregateState& s = states[i];
    const ExpressionNode* arg = c.Expression ? c.Expression->Left.get() : nullptr;
    if (c.Aggregate == agCount && (!arg || (arg->Kind == nkColumn && arg->ColumnName == "*"))) {
      ++s.count;  // COUNT(*): every row
      continue;
    }
    ExpressionValue v;
    // From here on arg is used without a test: COUNT is the one aggregate that may come without an
    // argument, and it has been dealt with above.
    EvaluateExpressionValue(*arg, ctx, v);
    if (v.IsNull) continue;
    switch (c.Aggregate) {
      case agSum:
        if (IsIntegerType(v.DataType)) {
          if (__builtin_add_overflow(s.integerSum, IntegerOf(v), &s.integerSum)) Overflow(c);
        } else if (v.DataType == fcBCD) {
          // The sum is kept in units of 1/10000, so 1.25 adds 12500 and no rounding builds up as
          // it would in a double.
          if (__builtin_add_overflow(s.currencySum, DecodeCurrencyDecimal(GetValueI64(v)),
                                     &s.currencySum))
            Overflow(c);
        } else {
          s.floatSum += FloatOf(v);
        }
        break;
      case agAvg:
        s.floatSum += FloatOf(v);
        break;
      case agMin:
      case agMax:
        // The count is raised after the switch, so zero here means that best holds nothing yet and
        // the first value is taken as it is.
        if (s.count > 0) {
          const auto order = CompareValues(v, s.best, 0, 0);
          const ValueOrder better = c.Aggregate == agMin ? ValueOrder::Less : ValueOrder::Greater;
          // This leaves the switch, not the loop, so the value is still counted. On a tie the
          // earlier value stays.
          if (order != better) break;
        }
        s.best = v;
        break;
      default:
        break;
    }
    // Reached for non-NULL values only. AVG over 2, NULL, 4 ends with a sum of 6 and a count of 2,
    // which gives 3.
    ++s.count;
  }
}

// Call it after the last FoldAggregates of the group. The type of the result field selects which
// of the three sums is written.
void TDataQuery::WriteAggregates(const std::vector<TAggregateState>& states,
                                 std::vector<uint8_t>& row) {
  TDataFile& result = *Result;
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TResultDataField& c = *Columns[i];
    if (c.Aggregate == agNone) continue;
    const TAggregateState& s = states[i];
    const FieldDescriptor& f = result.GetFieldDesc(true, c.ResultField);
    ExpressionValue out;
    if (c.Aggregate == agCount) {
      if (s.count > std::numeric_limits<int32_t>::max()) Overflow(c);
      SetValueI32(out, static_cast<int32_t>(s.count));
    } else if (s.count == 0) {
      // A null value pointer stores NULL; COUNT was handled before this test and so keeps its 0.
      result.SetFieldValue(true, c.ResultField, row.data(), nullptr, false);
      continue;
    } else if (c.Aggregate == agAvg) {
      SetValueF64(out, s.floatSum / static_cast<double>(s.count));
    } else if (c.Aggregate == agSum) {
      if (f.type == fcInteger) {
        // The range is tested on the total alone: 2147483647, 1 and -1 pass 32 bits on the way but
        // add up to a value that fits.
        if (s.integerSum > std::numeric_limits<int32_t>::max() ||
            s.integerSum < std::numeric_limits<int32_t>::min())
          Overflow(c);
        SetValueI32(out, static_cast<int32_t>(s.integerSum));
      } else if (f.type == fcBCD) {
        ScaledDecimal d;
        if (!TryEncodeCurrencyDecimal(f.storageDecimals, s.currencySum, d)) Overflow(c);
        SetValueI64(out, d);
      } else {
        SetValueF64(out, s.floatSum);
      }
    } else {
      out = s.best;
    }
    result.SetFieldValue(true, c.ResultField, row.data(), out.Value.data(), false);
  }
}
