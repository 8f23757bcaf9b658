// The engine's one numbering of data types and their refinements. The codes
// are stored in field descriptors, expression values, filter constants and
// query parameters, so their values never change.
#pragma once

#include <cstdint>

using FieldTypeCode = uint8_t;
using FieldSubtypeCode = uint8_t;

inline constexpr FieldTypeCode fcNull = 0;  // type of a NULL constant in expressions
inline constexpr FieldTypeCode fcString = 1;
inline constexpr FieldTypeCode fcDate = 2;
inline constexpr FieldTypeCode fcBlob = 3;
inline constexpr FieldTypeCode fcBoolean = 4;
inline constexpr FieldTypeCode fcSmallInt = 5;  // signed 16-bit
inline constexpr FieldTypeCode fcInteger = 6;   // signed 32-bit
inline constexpr FieldTypeCode fcFloat = 7;
inline constexpr FieldTypeCode fcBCD = 8;  // ScaledDecimal
inline constexpr FieldTypeCode fcBytes = 9;
inline constexpr FieldTypeCode fcTime = 10;
inline constexpr FieldTypeCode fcTimestamp = 11;
inline constexpr FieldTypeCode fcWord = 12;  // unsigned 16-bit
inline constexpr FieldTypeCode fcVarBytes = 15;

inline constexpr FieldSubtypeCode fsNone = 0;
inline constexpr FieldSubtypeCode fsMoney = 21;  // of fcFloat
inline constexpr FieldSubtypeCode fsMemo = 22;   // BLOB subtypes 22..28
inline constexpr FieldSubtypeCode fsBinary = 23;
inline constexpr FieldSubtypeCode fsFormattedMemo = 24;
inline constexpr FieldSubtypeCode fsGraphic = 26;
inline constexpr FieldSubtypeCode fsTypedBinary = 28;
inline constexpr FieldSubtypeCode fsAutoInc = 29;  // of fcInteger: the record ID
inline constexpr FieldSubtypeCode fsFixedChar = 31;
inline constexpr FieldSubtypeCode fsWideString = 32;
