// How an engine field (type code, subtype, declared size and decimals)
// appears to the dataset framework: its field type and definition size.
#pragma once

#include "classlib/dataset/field_type.h"
#include "engine/field_types.h"

struct TMappedFieldType {
  TFieldType DataType = ftUnknown;
  int Size = 0;        // characters or bytes (codes 1, 9, 15), decimals (code 8), else 0
  int Precision = 0;   // 20 for decimals
};

// False for a code that has no framework type (0, 14, 16, 17 and 24 on).
bool MapEngineFieldType(FieldTypeCode Type, FieldSubtypeCode Subtype, int DeclaredSize,
                        int DeclaredDecimals, TMappedFieldType& Result);
