// Conversion of one stored field value to the stored form of another field
// type, as a table rebuild copies its records into a new definition. It
// knows nothing of tables: the caller reads the old value, converts it and
// writes the result with the new table's field write (which then cuts and
// trims strings and normalises booleans).
//
// A conversion either gives a faithful value or none at all: text that does
// not parse, a number out of the target's range, a NaN or an infinity (into
// any type but bytes, its own included), a date outside
// 0001-01-01..9999-12-31, or the text of a number, date or boolean longer
// than a string field holds is reported, and the result is all zeros.
// Nothing is wrapped, clamped or made up. What counts as a faithful value:
//   - numbers going to an integer are truncated towards zero (3.99 -> 3);
//     a decimal target rounds half away from zero to its own decimals;
//   - a text going to a shorter string field, and any raw byte copy, is cut
//     to the target's size;
//   - small integers going to a boolean give True for any value but 0.
// Texts follow the process-wide format settings.
//
// Pairs with a conversion (rows: from, columns: to; Y converts, - never):
//                str date blob bool si int flt bcd byt time ts word var other
//   string        Y   Y    -    Y   Y   Y   Y   Y   Y   Y   Y   Y   -    -
//   date          Y   Y    -    -   -   -   -   -   Y   -   Y   -   -    -
//   boolean       Y   -    -    Y   Y   Y   -   Y   Y   -   -   Y   -    -
//   small int     Y   -    -    Y   Y   Y   Y   Y   Y   -   -   Y   -    -
//   word          Y   -    -    Y   Y   Y   Y   Y   Y   -   -   Y   -    -
//   integer,
//   float, bcd    Y   -    -    -   Y   Y   Y   Y   Y   -   -   Y   -    -
//   time          Y   -    -    -   -   -   -   -   Y   Y   Y   -   -    -
//   timestamp     Y   Y    -    -   -   -   -   -   Y   Y   Y   -   -    -
//   bytes,
//   varbytes      Y   -    -    -   -   -   -   -   Y   -   -   -   Y    -
//   other codes   Y   -    -    -   -   -   -   -   Y   -   -   -   Y    same code
//   blob          -   -    -    -   -   -   -   -   -   -   -   -   -    -
// BLOB values are never converted here: the rebuild copies them itself.
#pragma once

#include <cstdint>

#include "engine/format/field_descriptor.h"
#include "engine/format/field_types.h"

enum class ValueConversion : uint8_t {
  Converted,
  PairNotConvertible,   // the two types have no conversion
  ValueNotConvertible,  // the pair has one, but this value does not parse or does not fit
};

// Largest storage size of a field value (a 250-character string).
inline constexpr int kMaxFieldValueSize = 251;

// Whether a value of type `from` can ever be converted to type `to`.
bool HasValueConversion(FieldTypeCode from, FieldTypeCode to);

// Converts the from.storageSize bytes at `value` (the stored form of a
// non-NULL value of field `from`) into the to.storageSize bytes at `result`,
// all of which are written: the new value followed by zeros, or only zeros
// when the answer is not Converted. `value` and `result` may be the same
// buffer. Uses the types, storage sizes and decimals of both descriptors.
// Never throws for any value bytes.
ValueConversion ConvertStoredValue(const FieldDescriptor& from, const uint8_t* value,
                                   const FieldDescriptor& to, uint8_t* result);
