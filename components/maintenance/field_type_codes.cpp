/*
 * Translates the framework's field types into the engine's type and subtype codes and refuses the
 * types and sizes a table cannot take. The type code alone can be ambiguous: ftFloat and
 * ftCurrency both give fcFloat, ftInteger and ftAutoInc both give fcInteger, so a descriptor needs
 * the subtype to keep them apart. The mappings answer with a code, while the checks return nothing
 * and raise a database error.
 */
#include "components/maintenance/field_type_codes.h"

#include <string>

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "components/maintenance/maintenance_messages.h"

FieldTypeCode FieldTypeCodeOf(TFieldType DataType) {
  // BLOB types must be answered first: the switch has no case for them, so ftMemo would otherwise
  // come out as 0, like ftUnknown.
  if (IsBlobType(DataType)) return fcBlob;
  switch (DataType) {
    case ftUnknown: return 0;
    case ftString: return fcString;
    case ftSmallint: return fcSmallInt;
    case ftInteger: return fcInteger;
    case ftWord: return fcWord;
    case ftBoolean: return fcBoolean;
    case ftFloat: return fcFloat;
    case ftCurrency: return fcFloat;
    case ftBCD: return fcBCD;
    case ftDate: return fcDate;
    case ftTime: return fcTime;
    case ftDateTime: return fcTimestamp;
    case ftBytes: return fcBytes;
    case ftVarBytes: return fcVarBytes;
    case ftAutoInc: return fcInteger;
    case ftCursor: return 17;
    // Both share fcString with ftString; only the subtype code tells the three apart.
    case ftFixedChar:
    case ftWideString: return fcString;
    case ftLargeint: return 18;
    case ftADT: return 20;
    case ftArray: return 21;
    case ftReference: return 22;
    case ftDataSet: return 23;
    default: return 0;  // the BLOB types are answered above
  }
  return 0;
}

FieldSubtypeCode FieldSubtypeCodeOf(TFieldType DataType) {
  switch (DataType) {
    case ftCurrency: return fsMoney;
    case ftAutoInc: return fsAutoInc;
    case ftBlob: return fsBinary;
    case ftMemo: return fsMemo;
    case ftGraphic: return fsGraphic;
    case ftFmtMemo: return fsFormattedMemo;
    case ftTypedBinary: return fsTypedBinary;
    case ftFixedChar: return fsFixedChar;
    case ftWideString: return fsWideString;
    default: return fsNone;
  }
}

void CheckFieldSize(TFieldType DataType, int Size) {
  bool valid;
  switch (DataType) {
    case ftString:
    case ftBytes:
    case ftVarBytes: valid = Size >= 1 && Size <= 250; break;
    // Size counts decimals here, so 0 is valid, unlike for strings and bytes.
    case ftBCD: valid = Size >= 0 && Size <= 8; break;
    // A type with a fixed width must declare 0; ftInteger with Size 4 is refused.
    default: valid = Size == 0; break;
  }
  if (!valid) DatabaseError(dbconsts::SInvalidFieldSize);
}

void CheckStorableType(const std::string& Name, TFieldType DataType) {
  if (DataType == ftFixedChar || DataType == ftWideString)
    DatabaseErrorFmt(maintenance_messages::SUnsupportedFieldType, {Name, FieldTypeName(DataType)});
}
