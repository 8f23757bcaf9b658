/*
 * Maps a field type to the class that handles it, through two switches over the same enumeration:
 * CreateFieldOfType makes the field and HasFieldClass answers beforehand whether it can.
 * TFieldDef::CreateField asks the second, to raise a clear error, before it calls the first.
 */
#include "classlib/dataset/field_classes.h"

#include "classlib/dataset/bcd_field.h"
#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/boolean_field.h"
#include "classlib/dataset/bytes_field.h"
#include "classlib/dataset/date_time_field.h"
#include "classlib/dataset/float_field.h"
#include "classlib/dataset/integer_field.h"
#include "classlib/dataset/string_field.h"

TField* CreateFieldOfType(TComponent* AOwner, TFieldType DataType) {
  switch (DataType) {
    case ftString: return new TStringField(AOwner);
    case ftSmallint: return new TSmallintField(AOwner);
    case ftInteger: return new TIntegerField(AOwner);
    case ftWord: return new TWordField(AOwner);
    case ftAutoInc: return new TAutoIncField(AOwner);
    case ftBoolean: return new TBooleanField(AOwner);
    case ftFloat: return new TFloatField(AOwner);
    case ftCurrency: return new TCurrencyField(AOwner);
    case ftBCD: return new TBCDField(AOwner);
    case ftDate: return new TDateField(AOwner);
    case ftTime: return new TTimeField(AOwner);
    case ftDateTime: return new TDateTimeField(AOwner);
    case ftBytes: return new TBytesField(AOwner);
    case ftVarBytes: return new TVarBytesField(AOwner);
    case ftMemo: return new TMemoField(AOwner);
    case ftGraphic: return new TGraphicField(AOwner);
    // These types share one class, so the field has to be told which of them it is.
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return new TBlobField(AOwner, DataType);
    default: return nullptr;
  }
}

// Types not listed count as having a class. A type without a case in CreateFieldOfType must be
// listed here, or TFieldDef::CreateField would go on with a nullptr.
bool HasFieldClass(TFieldType DataType) {
  switch (DataType) {
    case ftUnknown:
    case ftCursor:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet: return false;
    default: return true;
  }
}
