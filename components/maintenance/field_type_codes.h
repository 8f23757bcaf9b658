// The framework's field types in the engine's numbering: the type and
// subtype codes every descriptor written by the components carries, and the
// declared sizes each type accepts.
#pragma once

#include <string>

#include "classlib/dataset/field_type.h"
#include "engine/format/field_types.h"

// Engine type code of DataType (ftUnknown 0; types without an engine type
// keep codes the engine refuses: ftCursor 17, ftLargeint 18, ftADT 20 ...).
FieldTypeCode FieldTypeCodeOf(TFieldType DataType);
// Engine subtype code of DataType; 0 for the types without one.
FieldSubtypeCode FieldSubtypeCodeOf(TFieldType DataType);

// Raises "Invalid field size" unless Size suits DataType: ftString, ftBytes
// and ftVarBytes 1 to 250, ftBCD 0 to 8, every other type exactly 0.
void CheckFieldSize(TFieldType DataType, int Size);

// Raises a database error naming Name and its type for ftFixedChar and
// ftWideString: the engine keeps no characters for them.
void CheckStorableType(const std::string& Name, TFieldType DataType);
