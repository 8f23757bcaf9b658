// New records with their defaults, calculated fields, and the required,
// minimum and maximum rules of a record.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/expr/expression_convert.h"
#include "engine/expr/expression_eval.h"
#include "engine/expr/expression_strings.h"
#include "engine/format/le_codec.h"
#include "engine/format/scaled_decimal.h"
#include "engine/expr/value_validators.h"
#include "platform/conversions.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"

namespace {

// Fills a new record with its fields' default values, computes calculated fields from expression
// trees, and checks the required, minimum and maximum rules. Flags that ReadFieldDescs derives
// from the descriptors let each of these passes skip its field loop. Defaults and calculated
// values are written through the logical field list, while validation walks the physical one. Each
// table keeps its trees in calculatedTrees_ beside the expression text they belong to, but the
// compiler that makes them is shared by the whole process.
constexpr size_t kValueBufferSize = 251;

// Empty until SetExpressionCompiler is called, so CalculateFields tests it before use.
TDataFile::TExpressionCompiler& Compiler() {
  static TDataFile::TExpressionCompiler compiler;
  return compiler;
}

// The comparison ignores case, so a default of "now" works like "NOW".
bool IsKeyword(const std::string& text, const char* word) {
  return AnsiCompareText(text, word) == 0;
}

int64_t TimestampMSecs(TDateTime value) { return TimeStampToMSecs(DateTimeToTimeStamp(value)); }

// A decimal integer within [low, high]; anything else is a conversion error.
int64_t IntegerText(const std::string& text, int64_t low, int64_t high) {
  // The range test comes before the callers' narrowing casts: 70000 for a small integer is refused
  // here, where the cast alone would store 4464.
  int64_t v = StrToInt64(text);
  if (v < low || v > high) throw EConvertError("'" + text + "' is not a valid integer value");
  return v;
}

}  // namespace

void TDataFile::SetExpressionCompiler(TExpressionCompiler compiler) {
  Compiler() = std::move(compiler);
}

// The evaluator's way back to the table: context is the TDataFile that CalculateFields put in the
// EvaluationContext. NULL is reported through IsNull over zeroed bytes, not through the return
// value.
bool TDataFile::ColumnValue(void* context, const void* record, const ExpressionNode& column,
                            ExpressionValue& out) {
  bool isNull = true;
  out.Value.fill(0);
  static_cast<TDataFile*>(context)->GetFieldValue(
      false, column.FieldNumber, static_cast<const uint8_t*>(record), out.Value.data(), isNull);
  out.IsNull = isNull ? 1 : 0;
  return true;
}

void TDataFile::InitRecord(uint8_t* buffer) {
  std::memset(buffer, 0, static_cast<size_t>(LogicalRecordSize()));
  if (!hasDefaults_) return;
  for (uint16_t n = 1; n <= LogicalFieldCount(); ++n) {
    const FieldDescriptor f = GetFieldDesc(true, n);
    const std::string& text = f.defaultValue;
    if (text.empty()) continue;
    uint8_t value[kValueBufferSize] = {};
    switch (f.type) {
      case fcString:
        // Copies at most 250 bytes, so the zeroed buffer still ends the text with a zero.
        std::memcpy(value, text.data(), std::min(text.size(), kValueBufferSize - 1));
        break;
      case fcDate: {
        TDateTime d = IsKeyword(text, "DATE") ? Date() : StrToDate(text);
        // A date is stored as a 32-bit day number; the time of day is dropped.
        le::PutI32(value, DateTimeToTimeStamp(d).Date);
        break;
      }
      case fcTime: {
        TDateTime t = IsKeyword(text, "TIME") ? Time() : StrToTime(text);
        // A time is stored as milliseconds since midnight, so 06:00 becomes 21600000.
        le::PutI32(value, DateTimeToTimeStamp(t).Time);
        break;
      }
      case fcTimestamp: {
        TDateTime moment = IsKeyword(text, "NOW")    ? Now()
                           : IsKeyword(text, "DATE") ? Date()
                           : IsKeyword(text, "TIME") ? Time()  // on 30 December 1899
                                                     : StrToDateTime(text);
        // Stored as a double counting milliseconds, day number times 86400000 plus the time of
        // day. DATE therefore gives midnight of today.
        le::PutF64(value, static_cast<double>(TimestampMSecs(moment)));
        break;
      }
      case fcSmallInt:
        le::PutU16(value, static_cast<uint16_t>(IntegerText(text, INT16_MIN, INT16_MAX)));
        break;
      case fcWord:
        le::PutU16(value, static_cast<uint16_t>(IntegerText(text, 0, UINT16_MAX)));
        break;
      case fcInteger:
        le::PutI32(value, static_cast<int32_t>(IntegerText(text, INT32_MIN, INT32_MAX)));
        break;
      case fcFloat:
        le::PutF64(value, StrToFloat(text));
        break;
      case fcBCD:
        le::PutU64(value, static_cast<uint64_t>(
                              EncodeCurrencyDecimal(f.storageDecimals, StrToCurr(text))));
        break;
      case fcBoolean:
        // True is stored as 0xFFFF, not as 1.
        le::PutU16(value, TextToBoolean(text) ? 0xFFFF : 0);
        break;
      default:
        // A type without a case still reaches SetFieldValue, which gets zero bytes as a value and
        // not a null pointer.
        break;  // stays zero
    }
    SetFieldValue(true, n, buffer, value, false);
  }
}

// Takes ownership of the tree and replaces the field's former one. A null tree only removes the
// entry, so the next CalculateFields compiles the field's own text again. The current expression
// text is stored with the tree, since CalculateFields discards a tree whose text differs from the
// field's.
void TDataFile::SetCalculatedExpression(uint16_t fieldNumber,
                                        std::unique_ptr<ExpressionNode> tree) {
  const FieldDescriptor& f = GetFieldDesc(true, fieldNumber);
  std::erase_if(calculatedTrees_,
                [&](const CalculatedTree& t) { return t.fieldNumber == fieldNumber; });
  if (tree)
    calculatedTrees_.push_back(
        {fieldNumber, f.expression, std::shared_ptr<ExpressionNode>(std::move(tree))});
}

void TDataFile::CalculateFields(uint8_t* record) {
  if (!hasCalculated_) return;
  EvaluationContext ctx;
  // Expressions read the same buffer that results are written to, in ascending field number, so a
  // calculated field can build on one with a lower number.
  ctx.Record = record;
  ctx.Context = this;
  ctx.LanguageId = GetLanguageId();
  ctx.SortId = GetSortId();
  ctx.ColumnValue = &TDataFile::ColumnValue;
  for (uint16_t n = 1; n <= LogicalFieldCount(); ++n) {
    const FieldDescriptor f = GetFieldDesc(true, n);
    if (!f.calculated) continue;
    // The tree of this field, compiled at first use (and again when the
    // logical list now gives the field another expression). A text that
    // does not compile is tried once: its entry keeps no tree, and the
    // field reads empty.
    auto it = std::find_if(calculatedTrees_.begin(), calculatedTrees_.end(),
                           [&](const CalculatedTree& t) { return t.fieldNumber == n; });
    // An empty expression does not discard the entry: a tree given through SetCalculatedExpression
    // stays in use.
    if (it != calculatedTrees_.end() && it->expression != f.expression && !f.expression.empty()) {
      calculatedTrees_.erase(it);
      it = calculatedTrees_.end();
    }
    if (it == calculatedTrees_.end()) {
      // No entry is made here, so the field keeps its bytes and is tried again on the next call,
      // for instance once a compiler has been set.
      if (f.expression.empty() || !Compiler()) continue;
      std::unique_ptr<ExpressionNode> tree = Compiler()(*this, f);
      calculatedTrees_.push_back(
          {n, f.expression, std::shared_ptr<ExpressionNode>(std::move(tree))});
      // Taken anew because push_back may have moved the elements.
      it = calculatedTrees_.end() - 1;
    }
    std::shared_ptr<ExpressionNode> tree = it->tree;  // kept alive across the writes below
    if (!tree) {
      SetFieldValue(true, n, record, nullptr, true);
      continue;
    }
    ExpressionValue result;
    EvaluateExpressionValue(*tree, ctx, result);
    // A NULL result is stored as NULL; a value of another type is brought to
    // the field's, and one that does not fit it is NULL too.
    const uint8_t* stored = result.IsNull ? nullptr : result.Value.data();
    ExpressionValue converted;
    if (stored && result.DataType != f.type) {
      converted.DataType = f.type;
      converted.Scale = f.storageDecimals;
      ConvertStatus status =
          ConvertValue(result, result.Value.data(), converted, converted.Value.data());
      // A rounded result is kept; other statuses that differ from Exact lead to NULL.
      bool usable = status == ConvertStatus::Exact || status == ConvertStatus::RoundedDown ||
                    status == ConvertStatus::RoundedUp;
      stored = usable ? converted.Value.data() : nullptr;
    }
    SetFieldValue(true, n, record, stored, true);
  }
}

// Raises at the first rule broken, in field order, and within a field in the order required,
// minimum, maximum.
void TDataFile::ValidateRecord(const uint8_t* record) {
  if (!hasValidity_) return;
  for (uint16_t n = 1; n <= FieldCount(); ++n) {
    const FieldDescriptor f = GetFieldDesc(false, n);
    if (!f.required && f.minimum.empty() && f.maximum.empty()) continue;
    uint8_t value[kValueBufferSize] = {};
    bool isNull = true;
    GetFieldValue(false, n, record, value, isNull);
    // So a NULL integer fails a minimum of 1 even when the field is not required, but passes a
    // minimum of 0.
    if (isNull) std::memset(value, 0, sizeof value);  // NULL counts as zero
    if (f.required && isNull) RaiseEngineError(ec::RequiredValue, fileName_, f.name);
    if (!f.minimum.empty() && !CheckLimit(f.minimum, false, value, f))
      RaiseEngineError(ec::MinimumValue, fileName_, f.name);
    if (!f.maximum.empty() && !CheckLimit(f.maximum, true, value, f))
      RaiseEngineError(ec::MaximumValue, fileName_, f.name);
  }
}

// Parses the limit text by the field's type and compares it with the stored bytes. Limits are
// inclusive: with a maximum of 10, value 10 gives c = 0 and passes, 11 gives c = 1 and fails.
bool TDataFile::CheckLimit(const std::string& limitText, bool isMaximum, const uint8_t* value,
                           const FieldDescriptor& field) {
  int c = 0;  // value against limit
  auto sign = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
  switch (field.type) {
    case fcString: {
      // The length is capped at the field's storage size, in case no zero byte comes before it.
      std::string text(reinterpret_cast<const char*>(value),
                       strnlen(reinterpret_cast<const char*>(value), field.storageSize));
      c = CompareStrings(GetLanguageId(), GetSortId(), text, limitText, 0, 0);
      break;
    }
    case fcDate:
      // Both sides are in milliseconds: the stored day number is multiplied up to match the
      // limit's timestamp.
      c = sign(int64_t{le::GetI32(value)} * MSecsPerDay, TimestampMSecs(StrToDate(limitText)));
      break;
    case fcTime:
      c = sign(le::GetI32(value), DateTimeToTimeStamp(StrToTime(limitText)).Time);
      break;
    case fcTimestamp:
      c = sign(le::GetF64(value), static_cast<double>(TimestampMSecs(StrToDateTime(limitText))));
      break;
    case fcSmallInt:
      // The cast restores the sign, so stored 0xFFFF compares as -1; the fcWord case leaves it at
      // 65535.
      c = sign(int64_t{static_cast<int16_t>(le::GetU16(value))}, StrToInt64(limitText));
      break;
    case fcInteger:
      c = sign(int64_t{le::GetI32(value)}, StrToInt64(limitText));
      break;
    case fcWord:
      c = sign(int64_t{le::GetU16(value)}, StrToInt64(limitText));
      break;
    case fcFloat:
      c = sign(le::GetF64(value), StrToFloat(limitText));
      break;
    // The limit goes through the field's own decimal encoding and back, so both sides are compared
    // in the form the field can hold.
    case fcBCD:
      // Decoded, so that a NULL's zero bytes read as 0.
      c = sign(DecodeCurrencyDecimal(static_cast<int64_t>(le::GetU64(value))),
               DecodeCurrencyDecimal(
                   EncodeCurrencyDecimal(field.storageDecimals, StrToCurr(limitText))));
      break;
    default:
      // A type with no comparison here passes whatever its limit says.
      return true;
  }
  return isMaximum ? c <= 0 : c >= 0;
}
