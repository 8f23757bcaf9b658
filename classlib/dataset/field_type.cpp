/*
 * Gives each field type its printable name and tells which types hold BLOBs.
 */
#include "classlib/dataset/field_type.h"

namespace {

// Indexed by the enumeration's value, so the order must follow TFieldType.
constexpr const char* kNames[FieldTypeCount] = {
    "Unknown",   "String",     "SmallInt",  "Integer",  "Word",        "Boolean",
    "Float",     "Currency",   "BCD",       "Date",     "Time",        "DateTime",
    "Bytes",     "VarBytes",   "AutoInc",   "Blob",     "Memo",        "Graphic",
    "FmtMemo",   "ParadoxOle", "DBaseOle",  "TypedBinary", "Cursor",   "FixedChar",
    "WideString", "Largeint",  "ADT",       "Array",    "Reference",   "DataSet"};

}  // namespace

const char* FieldTypeName(TFieldType type) {
  const int i = static_cast<int>(type);
  // A value cast from outside the enumeration answers "Unknown" instead of reading past the table.
  return (i >= 0 && i < FieldTypeCount) ? kNames[i] : "Unknown";
}

bool IsBlobType(TFieldType type) {
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return true;
    default: return false;
  }
}
