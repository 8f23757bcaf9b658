// What each field type code is, in one table: the questions the engine asks
// of a type (its stored size, whether it is a number, a date or time, a key, a
// definable type, bytes with no meaning) are answered here and nowhere else.
// Codes past the table (16 and up) are unknown: raw bytes that nothing stores.
#pragma once

#include <array>
#include <cstdint>

#include "engine/format/field_types.h"

struct FieldTypeTraits {
  // Bytes a stored value takes; kDeclared: the declared size (a string adds
  // its terminator byte); kNotStored: no field can hold the type.
  int8_t storageSize;
  // Size of a fixed-size typed value (expression values, filter constants);
  // 0 for strings, BLOBs and bytes.
  uint8_t valueSize;
  bool integer;     // fcSmallInt, fcInteger, fcWord
  bool numeric;     // the integers, fcFloat, fcBCD
  bool dateTime;    // fcDate, fcTime, fcTimestamp
  bool indexable;   // a filter may search an index on it: strings and the fixed-size types
  bool raw;         // bytes with no meaning to the engine, copied as they are
  bool definable;   // a table definition may declare a field of it
};

inline constexpr int8_t kDeclared = 0;
inline constexpr int8_t kNotStored = -1;

namespace field_type_detail {

inline constexpr bool Y = true, N = false;

// Indexed by the type code; the last row stands for every code past the others.
inline constexpr std::array<FieldTypeTraits, 17> kTable = {{
    // storage    value  int num date key raw def
    {kNotStored,  0,     N,  N,  N,   N,  Y,  N},  // 0 fcNull
    {kDeclared,   0,     N,  N,  N,   Y,  N,  Y},  // 1 fcString
    {4,           4,     N,  N,  Y,   Y,  N,  Y},  // 2 fcDate
    {4,           0,     N,  N,  N,   N,  N,  Y},  // 3 fcBlob
    {2,           2,     N,  N,  N,   Y,  N,  Y},  // 4 fcBoolean
    {2,           2,     Y,  Y,  N,   Y,  N,  Y},  // 5 fcSmallInt
    {4,           4,     Y,  Y,  N,   Y,  N,  Y},  // 6 fcInteger
    {8,           8,     N,  Y,  N,   Y,  N,  Y},  // 7 fcFloat
    {8,           8,     N,  Y,  N,   Y,  N,  Y},  // 8 fcBCD
    {kDeclared,   0,     N,  N,  N,   N,  Y,  Y},  // 9 fcBytes
    {4,           4,     N,  N,  Y,   Y,  N,  Y},  // 10 fcTime
    {8,           8,     N,  N,  Y,   Y,  N,  Y},  // 11 fcTimestamp
    {2,           2,     Y,  Y,  N,   Y,  N,  Y},  // 12 fcWord
    {4,           0,     N,  N,  N,   N,  Y,  N},  // 13: stored, never created
    {10,          0,     N,  N,  N,   N,  Y,  N},  // 14: stored, never created
    {kDeclared,   0,     N,  N,  N,   N,  Y,  Y},  // 15 fcVarBytes
    {kNotStored,  0,     N,  N,  N,   N,  Y,  N},  // 16 and up: unknown
}};

}  // namespace field_type_detail

constexpr const FieldTypeTraits& TraitsOf(FieldTypeCode type) {
  const auto& table = field_type_detail::kTable;
  return table[type < table.size() ? type : table.size() - 1];
}

constexpr bool IsIntegerType(FieldTypeCode type) { return TraitsOf(type).integer; }
constexpr bool IsNumericType(FieldTypeCode type) { return TraitsOf(type).numeric; }
constexpr bool IsDateTimeType(FieldTypeCode type) { return TraitsOf(type).dateTime; }
// Storage size of a fixed-size type (booleans 2, integers 2 or 4, dates and
// times 4, floats, decimals and timestamps 8); 0 for strings and the rest.
constexpr uint8_t FixedTypeSize(FieldTypeCode type) { return TraitsOf(type).valueSize; }
// fcString, fcBytes, fcVarBytes: the definition gives the size.
constexpr bool HasDeclaredSize(FieldTypeCode type) { return TraitsOf(type).storageSize == kDeclared; }
