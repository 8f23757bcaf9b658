// TFieldType: the class library's data types of fields and field
// definitions. The ordinal values are stored (a parameter's data type byte in
// the "Data" stream), so the order never changes.
#pragma once

enum TFieldType {
  ftUnknown,      // 0
  ftString,       // 1
  ftSmallint,     // 2
  ftInteger,      // 3
  ftWord,         // 4
  ftBoolean,      // 5
  ftFloat,        // 6
  ftCurrency,     // 7
  ftBCD,          // 8
  ftDate,         // 9
  ftTime,         // 10
  ftDateTime,     // 11
  ftBytes,        // 12
  ftVarBytes,     // 13
  ftAutoInc,      // 14
  ftBlob,         // 15
  ftMemo,         // 16
  ftGraphic,      // 17
  ftFmtMemo,      // 18
  ftParadoxOle,   // 19
  ftDBaseOle,     // 20
  ftTypedBinary,  // 21
  ftCursor,       // 22
  ftFixedChar,    // 23
  ftWideString,   // 24
  ftLargeint,     // 25
  ftADT,          // 26
  ftArray,        // 27
  ftReference,    // 28
  ftDataSet,      // 29
};

inline constexpr int FieldTypeCount = 30;

// "String", "SmallInt", ... for messages; "Unknown" outside the enumeration.
const char* FieldTypeName(TFieldType type);
// The types whose values are read and written only through BLOB streams.
bool IsBlobType(TFieldType type);
