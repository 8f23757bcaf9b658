// The filter optimiser: rating conditions, index ranges into bitmaps, and the
// record-by-record fallback.
#include "engine/table/filter_optimiser.h"

#include "engine/format/field_key.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/expr/expression_convert.h"
#include "engine/expr/expression_numbers.h"
#include "engine/expr/expression_types.h"
#include "engine/table/filter.h"
#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"

namespace {

// Answers a condition tree as a bitmap, using index key ranges where they serve and reading
// records elsewhere. Rate decides per node: IndexConstant must accept the constant and the owner
// must have an index for the column. Optimize rates again, then walks the tree and sends each
// served comparison through BuildRangeKeys and IndexCompareToBitmap, which count and mark keys in
// the selected index. The selection is state shared through the owner, so code that changes it
// holds a SelectionGuard. IndexCompareToBitmap relies on its caller having selected the index.
bool IsFloatKey(FieldTypeCode t) { return t == fcFloat || t == fcTimestamp; }

// Leading characters that take part in a text compare; 0 = the whole text.
// A prefix as long as the field holds is the whole text.
uint8_t EffectivePartial(const FieldDescriptor& f, uint8_t partial) {
  // With a storageSize of 11, a text holds 10 characters: a partial length of 10 or more becomes
  // 0, while 3 stays 3.
  return partial >= f.storageSize - 1 ? 0 : partial;
}

bool IsNullConstant(const ExpressionValue& v) { return v.IsNull != 0 || v.DataType == fcNull; }

// A decimal brought to `places` places, when that is exact.
bool RescaleDecimal(int64_t value, int places, int64_t& out) {
  // 128 bits leave room to scale the mantissa up before EncodeDecimal decides whether the result
  // still fits.
  __int128 mantissa;
  int decimals;
  DecodeDecimal(value, mantissa, decimals);
  if (decimals == places) {
    out = value;
    return true;
  }
  if (places > decimals) {
    mantissa *= PowerOfTen(places - decimals);
  } else {
    __int128 p = PowerOfTen(decimals - places);
    // Dropping places is exact only when the dropped digits are zero: 1.50 becomes 1.5 at one
    // place (150 % 10 is 0), but is refused at zero places (150 % 100 is 50).
    if (mantissa % p != 0) return false;
    mantissa /= p;
  }
  ScaledDecimal encoded;
  if (!EncodeDecimal(mantissa, places, encoded)) return false;
  out = encoded;
  return true;
}

// Restores the index selection of a cursor on exit.
class SelectionGuard {
 public:
  explicit SelectionGuard(TIndexFile& file) : file_(file), slot_(file.SelectedSlot()) {}
  ~SelectionGuard() {
    // A destructor is noexcept by default, so an exception from SelectIndex would end the process
    // if it got out of here.
    try {
      file_.SelectIndex(slot_);
    } catch (...) {
    }
  }
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

 private:
  TIndexFile& file_;
  uint8_t slot_;
};

}  // namespace

// Writes the field's key bytes without the presence byte, which BuildRangeKeys puts in front.
// caseInsensitive has to match the index being searched, or the key would not line up with the
// stored ones.
void EncodeFilterKey(const FieldDescriptor& field, const ExpressionValue& value, uint8_t* dest,
                     bool caseInsensitive) {
  if (field.type == fcBoolean) {  // stored booleans are 1
    const uint8_t one[2] = {static_cast<uint8_t>(le::GetU16(value.Value.data()) != 0 ? 1 : 0), 0};
    EncodeFieldKey(field, one, sizeof one, dest, caseInsensitive);
    return;
  }
  EncodeFieldKey(field, value.Value.data(), ExpressionValueSize, dest, caseInsensitive);
}

// Says whether an index can answer the comparison exactly, and leaves in out the constant in the
// column's own type and scale. A false sends the condition to the record evaluator, so every
// doubtful case must return false. out may be partly filled then and must not be used.
bool IndexConstant(const FieldDescriptor& field, const ExpressionValue& constant, uint32_t op,
                   uint8_t partialLength, ExpressionValue& out) {
  const FieldTypeCode t = field.type;
  if (!TraitsOf(t).indexable) return false;
  if (t == fcBoolean && IsOrderOperator(op)) return false;
  out = constant;
  // NULL needs no conversion, whatever its type, because the search then looks only at the
  // presence byte.
  if (IsNullConstant(constant)) {
    out.IsNull = 1;
    return true;
  }
  const FieldTypeCode ct = constant.DataType;
  out.DataType = t;
  out.Scale = field.storageDecimals;
  if (ct == t) {
    switch (t) {
      case fcString: {
        const size_t length = GetValueText(constant).size();
        // A whole-text compare needs the constant and its terminator to fit the field, since a
        // longer one would have to be cut and could then match wrongly. With a prefix compare only
        // the leading characters count, so any length will do.
        return EffectivePartial(field, partialLength) != 0 || length + 1 <= field.storageSize;
      }
      case fcFloat:
      case fcTimestamp:
        return !std::isnan(GetValueF64(constant));
      case fcBCD: {
        int64_t rescaled;
        // The key holds the decimal at the column's scale. A constant with more significant places
        // has no such key and is left to the evaluator.
        if (!RescaleDecimal(GetValueI64(constant), field.storageDecimals, rescaled)) return false;
        SetValueI64(out, rescaled);
        return true;
      }
      default:
        return true;
    }
  }
  // Across types, only an integer constant against a numeric column is tried, and it still has to
  // convert exactly. A value that does not fit the column's type is refused.
  const bool exactConversion = IsIntegerType(ct) && IsNumericType(t);
  if (!exactConversion) return false;
  ExpressionValue target;
  target.DataType = t;
  target.Scale = field.storageDecimals;
  out.Value.fill(0);
  return ConvertValue(constant, constant.Value.data(), target, out.Value.data()) ==
         ConvertStatus::Exact;
}

// Builds the lowest and highest key of the range in ascending byte order; the caller swaps them
// for a descending index. Example: storageSize 3, key length 4, prefix length 1, and 'a' keyed as
// 61. Then > gives low 01 61 FF FF (exclusive) and high 01 FF FF FF, which skips every text
// starting with that letter.
FilterKeyRange BuildRangeKeys(uint32_t op, const FieldDescriptor& field, const uint8_t* encoded,
                              uint8_t partialLength, int keyLength) {
  const int k = std::max(keyLength, 1);
  const int s = field.storageSize;
  FilterKeyRange r;
  r.low.assign(static_cast<size_t>(k), 0x00);
  r.high.assign(static_cast<size_t>(k), 0xFF);
  // Keys start with the presence byte, 0 for NULL and 1 for a value, so that byte alone bounds the
  // range and the fill covers the rest.
  if (op == opIsNull || op == opIsNotNull) {
    r.low[0] = r.high[0] = op == opIsNull ? 0 : 1;
    return r;
  }
  const uint8_t partial = EffectivePartial(field, partialLength);
  // The extra 1 is the presence byte: a prefix of 3 compares 4 key bytes. The key length caps this
  // so that the copy stays inside the buffers.
  const int compared = std::min(partial != 0 ? partial + 1 : s + 1, k);
  // The constant's key (presence 1, then its bytes) over the compared
  // bytes; the rest keeps the key's fill, low or high.
  auto constant = [&](std::vector<uint8_t>& key) {
    key[0] = 1;
    std::copy(encoded, encoded + (compared - 1), key.begin() + 1);
  };
  // An end of the values of the column: presence 1, and for floats the
  // numbers only.
  auto domain = [&](std::vector<uint8_t>& key, bool high) {
    key[0] = 1;
    // Ending at the infinities keeps NaN keys that sort beyond them out of ordered ranges. The
    // bound takes the presence byte and eight key bytes, hence the minimum of 9.
    if (IsFloatKey(field.type) && k >= 9) {
      const KeyBytes8 end = FloatToKey(high ? std::numeric_limits<double>::infinity()
                                            : -std::numeric_limits<double>::infinity());
      std::copy(end.begin(), end.end(), key.begin() + 1);
    }
  };
  switch (op) {
    case opGreater:
      r.lowExclusive = true;
      // The FF fill puts the exclusive bound after every key that shares the compared bytes. With
      // a 00 fill, longer texts with an equal prefix would count as greater.
      std::fill(r.low.begin(), r.low.end(), 0xFF);
      constant(r.low);
      domain(r.high, true);
      break;
    case opGreaterEqual:
      constant(r.low);
      domain(r.high, true);
      break;
    case opLess:
      r.highExclusive = true;
      // The mirror case: a 00 fill puts the exclusive bound before every key that shares the
      // compared bytes, so equal prefixes are not taken as less.
      std::fill(r.high.begin(), r.high.end(), 0x00);
      constant(r.high);
      domain(r.low, false);
      break;
    case opLessEqual:
      constant(r.high);
      domain(r.low, false);
      break;
    default:  // = (and <> before its inversion)
      constant(r.low);
      constant(r.high);
      break;
  }
  return r;
}

// --- rating ---

int TFilter::Classify(ExpressionNode& node) { return Rate(node); }

bool TFilter::ServedCompare(const ExpressionNode& column, const ExpressionNode* constant,
                            uint32_t op, bool caseInsensitive, uint8_t partialLength) {
  if (column.Kind != nkColumn || !constant || constant->Kind != nkConstant) return false;
  const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(column.FieldNumber);
  ExpressionValue c;
  if (!IndexConstant(f, *constant, op, partialLength, c)) return false;
  // Finding an index also selects it, so the guard puts the cursor's selection back and rating
  // leaves no trace.
  SelectionGuard guard(owner_);
  return owner_.SelectIndexForField(column.FieldNumber, caseInsensitive, false);
}

int TFilter::Rate(ExpressionNode& n) {
  switch (n.Kind) {
    case nkUnary:
      if (!n.Left) return flRecords;
      if (n.Operator == opNot) return Rate(*n.Left);
      if ((n.Operator == opIsNull || n.Operator == opIsNotNull) && n.Left->Kind == nkColumn) {
        SelectionGuard guard(owner_);
        const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(n.Left->FieldNumber);
        return TraitsOf(f.type).indexable &&
                       owner_.SelectIndexForField(n.Left->FieldNumber, false, true)
                   ? flIndex
                   : flRecords;
      }
      return flRecords;
    case nkBinary: {
      if (!n.Left || !n.Right) return flRecords;
      if (n.Operator == opAnd || n.Operator == opOr) {
        // Both sides are rated even when the first already settles the result, because rating also
        // orders the AND nodes further down.
        int l = Rate(*n.Left), r = Rate(*n.Right);
        if (l == flIndex && r == flIndex) return flIndex;
        // One record-read operand of an OR means reading records anyway, so the whole OR is then
        // evaluated record by record.
        if (n.Operator == opOr) return (l == flRecords || r == flRecords) ? flRecords : flPartly;
        if (l == flRecords && r == flRecords) return flRecords;
        // The cheaper operand goes first because Optimize hands its result to the second as the
        // set to read. If an index leaves 10 records of 100000, only those 10 are read.
        if (r < l) std::swap(n.Left, n.Right);
        return flPartly;
      }
      if (IsComparisonOperator(n.Operator))
        return ServedCompare(*n.Left, n.Right.get(), n.Operator, false, 0) ? flIndex : flRecords;
      return flRecords;
    }
    case nkCompare: {
      if (!n.Left || !n.Right || n.Left->Kind != nkColumn) return flRecords;
      if (owner_.Table().GetIndexFieldDesc(n.Left->FieldNumber).type != fcString) return flRecords;
      if (!IsNullConstant(*n.Right) && n.Right->DataType != fcString) return flRecords;
      return ServedCompare(*n.Left, n.Right.get(), n.Operator, n.CaseInsensitive != 0,
                           n.PartialLength)
                 ? flIndex
                 : flRecords;
    }
    case nkPredicate: {
      if (!n.Left || !n.Right) return flRecords;
      if (n.Operator == opIn || n.Operator == opNotIn) {
        // A single element the index cannot answer sends the whole list to the evaluator.
        for (const ExpressionNode* e = n.Right.get(); e; e = e->Right.get())
          if (!ServedCompare(*n.Left, e, opEqual, false, 0)) return flRecords;
        return flIndex;
      }
      if (n.Operator == opBetween || n.Operator == opNotBetween) {
        const ExpressionNode* second = n.Right->Right.get();
        return ServedCompare(*n.Left, n.Right.get(), opGreaterEqual, false, 0) &&
                       ServedCompare(*n.Left, second, opLessEqual, false, 0)
                   ? flIndex
                   : flRecords;
      }
      return flRecords;
    }
    default:
      return flRecords;  // a bare column or constant is evaluated, never dropped
  }
}

// --- evaluation ---

void TFilter::IndexCompareToBitmap(uint8_t* bitmap, int32_t size, uint32_t op,
                                   const ExpressionNode& column, const ExpressionValue* constant,
                                   uint8_t partialLength) {
  const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(column.FieldNumber);
  const bool isNull = !constant || IsNullConstant(*constant);
  if (isNull && IsOrderOperator(op)) {
    BitmapClearAll(bitmap, size);  // an ordered comparison with NULL holds for no record
    return;
  }
  bool invert = false;
  const uint32_t originalOp = op;
  if (isNull && op == opEqual) op = opIsNull;
  if (isNull && op == opNotEqual) op = opIsNotNull;
  // As the complement of =, <> also takes in the records whose column is NULL.
  if (op == opNotEqual) op = opEqual, invert = true;
  std::vector<uint8_t> encoded(f.storageSize + 1u, 0);
  if (!isNull) EncodeFilterKey(f, *constant, encoded.data(), owner_.SelectedCaseInsensitive());
  const int keyLength = owner_.KeyLength();
  FilterKeyRange r = BuildRangeKeys(op, f, encoded.data(), partialLength, keyLength);
  // Byte order is index order unless the index is descending.
  const uint8_t* first = r.low.data();
  const uint8_t* last = r.high.data();
  bool firstExclusive = r.lowExclusive, lastExclusive = r.highExclusive;
  // In a descending index the highest key comes first, so the bounds trade places and each
  // exclusive flag must move with its own bound.
  if (owner_.SelectedDescending()) {
    std::swap(first, last);
    std::swap(firstExclusive, lastExclusive);
  }
  const int32_t n = owner_.CountKeys(first, firstExclusive, last, lastExclusive);
  const int32_t total = static_cast<int32_t>(owner_.TableRecordCount());
  // Marks whichever side has fewer keys. If 900 of 1000 records are in the range, the 100 outside
  // it are marked and the result inverted.
  if (n <= total - n) {
    owner_.MarkKeys(first, firstExclusive, last, lastExclusive, size, bitmap);
  } else {
    // The smaller complement, inverted: the keys before and after the range.
    RecordBitmap after;
    after.Allocate(size);
    // The flags are negated so that a bound belonging to the range is left out of the complement,
    // and the other way round. Otherwise records equal to the constant would end up on the wrong
    // side.
    owner_.MarkKeys(nullptr, false, first, !firstExclusive, size, bitmap);
    owner_.MarkKeys(last, !lastExclusive, nullptr, false, size, after.Data());
    BitmapOr(after.Data(), bitmap, size);
    invert = !invert;
  }
  // Two inversions cancel out: for <> 5 with 900 of 1000 records equal to 5, the other 100 are
  // marked and are already the answer.
  if (invert) BitmapNot(bitmap, bitmap, size);
  // Runs after the inversion and with the operator as first given, since the evaluator's verdicts
  // replace final bits and must not be inverted again.
  if (IsFloatKey(f.type) && !isNull) SettleFloatZone(bitmap, size, originalOp, column, *constant);
}

// A positive NaN's key lies among the keys of the positive subnormal numbers,
// where key order is not value order: the records keyed there are judged by
// the evaluator instead.
void TFilter::SettleFloatZone(uint8_t* bitmap, int32_t size, uint32_t op,
                              const ExpressionNode& column, const ExpressionValue& constant) {
  const int keyLength = owner_.KeyLength();
  if (keyLength < 9) return;
  std::vector<uint8_t> low(static_cast<size_t>(keyLength), 0x00),
      high(static_cast<size_t>(keyLength), 0xFF);
  const uint8_t zoneLow[9] = {1, 0x80, 0, 0, 0, 0, 0, 0, 1};
  const uint8_t zoneHigh[9] = {1, 0x80, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::copy(zoneLow, zoneLow + 9, low.begin());
  std::copy(zoneHigh, zoneHigh + 9, high.begin());
  const uint8_t* first = low.data();
  const uint8_t* last = high.data();
  if (owner_.SelectedDescending()) std::swap(first, last);
  RecordBitmap zone;
  zone.Allocate(size);
  owner_.MarkKeys(first, false, last, false, size, zone.Data());
  uint32_t any = 0;
  // With no record keyed in the zone, the range result stands and no condition has to be built.
  if (!FindNextRecord(zone.Data(), size, any, owner_.Table().GetPhysicalRecordCount())) return;
  ExpressionPtr node = std::make_unique<ExpressionNode>();
  node->Kind = nkBinary;
  node->Operator = op;
  node->DataType = fcBoolean;
  node->Size = 2;
  node->Left = CopyExpression(&column);
  node->Right = std::make_unique<ExpressionNode>();
  static_cast<ExpressionValue&>(*node->Right) = constant;
  node->Right->Kind = nkConstant;
  RecordBitmap judged;
  judged.Allocate(size);
  // EvaluateRecords narrows the set it is given, so it starts from the zone and reads only those
  // records.
  std::memcpy(judged.Data(), zone.Data(), static_cast<size_t>(size));
  owner_.EvaluateRecords(judged.Data(), size, *node);
  // Inverted, the zone becomes a mask that clears its own bits in the result; the OR then puts
  // back the ones the evaluator accepted. Bits outside the zone keep the index's answer.
  BitmapNot(zone.Data(), zone.Data(), size);
  BitmapAnd(zone.Data(), bitmap, size);
  BitmapOr(judged.Data(), bitmap, size);
}

void TFilter::CompareNodeToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node) {
  const ExpressionNode& column = *node.Left;
  const bool ci = node.Kind == nkCompare && node.CaseInsensitive != 0;
  const uint8_t partial = node.Kind == nkCompare ? node.PartialLength : 0;
  const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(column.FieldNumber);
  SelectionGuard guard(owner_);
  // The results of this call and of IndexConstant go unchecked because Optimize has just rated the
  // node with the same arguments. A new caller must do the same first.
  owner_.SelectIndexForField(column.FieldNumber, ci, false);
  ExpressionValue c;
  IndexConstant(f, *node.Right, node.Operator, partial, c);
  IndexCompareToBitmap(bitmap, size, node.Operator, column, &c, partial);
}

void TFilter::ListToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node) {
  const ExpressionNode& column = *node.Left;
  const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(column.FieldNumber);
  SelectionGuard guard(owner_);
  owner_.SelectIndexForField(column.FieldNumber, false, false);
  BitmapClearAll(bitmap, size);
  RecordBitmap scratch;
  scratch.Allocate(size);
  // Each element is an equality search of its own, merged by OR, so duplicates do no harm. A NULL
  // element matches the records whose column is NULL.
  for (const ExpressionNode* e = node.Right.get(); e; e = e->Right.get()) {
    ExpressionValue c;
    IndexConstant(f, *e, opEqual, 0, c);
    IndexCompareToBitmap(scratch.Data(), size, opEqual, column, &c, 0);
    BitmapOr(scratch.Data(), bitmap, size);
  }
  if (node.Operator == opNotIn) BitmapNot(bitmap, bitmap, size);
}

void TFilter::BetweenToBitmap(uint8_t* bitmap, int32_t size, const ExpressionNode& node) {
  const ExpressionNode& column = *node.Left;
  const FieldDescriptor& f = owner_.Table().GetIndexFieldDesc(column.FieldNumber);
  SelectionGuard guard(owner_);
  owner_.SelectIndexForField(column.FieldNumber, false, false);
  ExpressionValue lo, hi;
  IndexConstant(f, *node.Right, opGreaterEqual, 0, lo);
  IndexConstant(f, *node.Right->Right, opLessEqual, 0, hi);
  RecordBitmap scratch;
  scratch.Allocate(size);
  // The two half-open ranges are intersected, so bounds in the wrong order, such as 5 and 3, give
  // an empty set. A NULL bound clears its side, so BETWEEN finds nothing and NOT BETWEEN sets
  // every bit.
  IndexCompareToBitmap(scratch.Data(), size, opGreaterEqual, column, &lo, 0);
  IndexCompareToBitmap(bitmap, size, opLessEqual, column, &hi, 0);
  BitmapAnd(scratch.Data(), bitmap, size);
  if (node.Operator == opNotBetween) BitmapNot(bitmap, bitmap, size);
}

void TFilter::Optimize(uint8_t* bitmap, int32_t size, ExpressionNode& node, uint32_t mode) {
  (void)mode;
  if (size < 1) return;
  // Rated afresh rather than from a stored result, so the choice follows the indexes available
  // now. The cases below depend on it: they use the index without checking again.
  if (Rate(node) == flRecords) {
    owner_.EvaluateRecords(bitmap, size, node);
    return;
  }
  switch (node.Kind) {
    case nkUnary: {
      if (node.Operator == opNot) {
        RecordBitmap copy;
        copy.Allocate(size);
        std::memcpy(copy.Data(), bitmap, static_cast<size_t>(size));
        Optimize(copy.Data(), size, *node.Left, opNot);
        BitmapNot(copy.Data(), bitmap, size);
        return;
      }
      SelectionGuard guard(owner_);
      // The arguments must be those Rate used for IS NULL and IS NOT NULL, or a different index
      // could be selected than the one that was approved.
      owner_.SelectIndexForField(node.Left->FieldNumber, false, true);
      IndexCompareToBitmap(bitmap, size, node.Operator, *node.Left, nullptr, 0);
      return;
    }
    case nkBinary: {
      if (node.Operator == opAnd || node.Operator == opOr) {
        RecordBitmap left, right;
        left.Allocate(size);
        right.Allocate(size);
        std::memcpy(left.Data(), bitmap, static_cast<size_t>(size));
        Optimize(left.Data(), size, *node.Left, node.Operator);
        if (node.Operator == opAnd) {
          // The right side narrows what the left side left.
          std::memcpy(right.Data(), left.Data(), static_cast<size_t>(size));
          Optimize(right.Data(), size, *node.Right, opAnd);
          std::memcpy(bitmap, left.Data(), static_cast<size_t>(size));
          // The AND is still needed after the narrowing, because an index-served right side
          // overwrites its bitmap with matches from the whole table.
          BitmapAnd(right.Data(), bitmap, size);
        } else {
          BitmapSetAll(right.Data(), size);
          Optimize(right.Data(), size, *node.Right, opOr);
          std::memcpy(bitmap, left.Data(), static_cast<size_t>(size));
          BitmapOr(right.Data(), bitmap, size);
        }
        return;
      }
      CompareNodeToBitmap(bitmap, size, node);
      return;
    }
    case nkCompare:
      CompareNodeToBitmap(bitmap, size, node);
      return;
    case nkPredicate:
      // Rate sends other predicate operators to the evaluator, so what is left for the else branch
      // is BETWEEN or NOT BETWEEN.
      if (node.Operator == opIn || node.Operator == opNotIn)
        ListToBitmap(bitmap, size, node);
      else
        BetweenToBitmap(bitmap, size, node);
      return;
    // Other node kinds rate as flRecords and have already been evaluated above.
    default:
      return;
  }
}
