// The pieces of the filter optimiser that do not need a cursor: the key bytes
// of a constant, the check that an index can answer a comparison with a
// constant exactly as the record-by-record evaluator does, and the key range
// of a comparison.
//
// An index answers a comparison only where its key order is the evaluator's
// value order: the constant has the column's type (or converts to it
// exactly), a text fits the column, a float is a number, a decimal has the
// column's places, and booleans take no ordered operator. Float keys put a
// NaN among the positive subnormal numbers; the records keyed there are
// judged by the evaluator (a NaN compares with nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

// The storage-size key bytes of value (not NULL) for a key field of field's
// type, as they follow the presence byte in an index key: order-preserving
// integers, floats and decimals; a boolean as 0 or 1; a text cut to the
// field, zero-padded, its a-z upper-cased when caseInsensitive.
void EncodeFilterKey(const FieldDescriptor& field, const ExpressionValue& value, uint8_t* dest,
                     bool caseInsensitive);

// The constant in field's type when an index on field can answer op against it
// exactly (partialLength: leading characters of a text compare, 0 = all);
// false when the comparison must go record by record. A NULL constant is
// always usable (out.IsNull set).
bool IndexConstant(const FieldDescriptor& field, const ExpressionValue& constant, uint32_t op,
                   uint8_t partialLength, ExpressionValue& out);

// The keys of the records satisfying op (IS NULL, IS NOT NULL, =, >, >=, <,
// <=) against the encoded constant, in byte order over keyLength bytes:
// from low to high, each bound inclusive unless marked exclusive. NULL keys
// (presence 0) lie outside every range but IS NULL's. Multi-field keys and the
// record-ID suffix fall inside the filled rest.
struct FilterKeyRange {
  std::vector<uint8_t> low, high;
  bool lowExclusive = false, highExclusive = false;
};
FilterKeyRange BuildRangeKeys(uint32_t op, const FieldDescriptor& field, const uint8_t* encoded,
                              uint8_t partialLength, int keyLength);
