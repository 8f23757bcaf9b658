// The field class of each data type: a new field of that class, owned by
// AOwner, or nullptr for a type without field class (ftUnknown, ftCursor,
// ftFixedChar, ftWideString, ftLargeint and the object types).
#pragma once

#include "classlib/dataset/field_type.h"

class TComponent;
class TField;

TField* CreateFieldOfType(TComponent* AOwner, TFieldType DataType);
bool HasFieldClass(TFieldType DataType);
