/*
 * Turns an engine field description into a framework type by looking up the type code in a table,
 * then letting the subtype refine BLOB, integer and float codes.
 */
#include "components/dataset/field_type_map.h"

#include <array>

#include "engine/format/field_type_traits.h"

namespace {

// Indexed by the engine's type code.
constexpr std::array<TFieldType, 24> kTypeOfCode = {
    ftUnknown, ftString,   ftDate,     ftBlob,     ftBoolean, ftSmallint, ftInteger,   ftFloat,
    ftBCD,     ftBytes,    ftTime,     ftDateTime, ftWord,    ftInteger,  ftUnknown,   ftVarBytes,
    ftUnknown, ftUnknown,  ftLargeint, ftLargeint, ftADT,     ftArray,    ftReference, ftDataSet,
};

TFieldType BlobTypeOf(FieldSubtypeCode subtype) {
  switch (subtype) {
    case fsMemo: return ftMemo;
    case fsFormattedMemo: return ftFmtMemo;
    case fsGraphic: return ftGraphic;
    case fsTypedBinary: return ftTypedBinary;
    default: return ftBlob;
  }
}

}  // namespace

bool MapEngineFieldType(FieldTypeCode Type, FieldSubtypeCode Subtype, int DeclaredSize,
                        int DeclaredDecimals, TMappedFieldType& Result) {
  // Resetting first means a false return leaves ftUnknown and zeros, not values from an earlier
  // call.
  Result = {};
  // The bound is tested before the table is indexed; a code of 24 or more would read past its end.
  if (Type >= kTypeOfCode.size() || kTypeOfCode[Type] == ftUnknown) return false;
  Result.DataType = kTypeOfCode[Type];
  if (Type == fcBlob) Result.DataType = BlobTypeOf(Subtype);
  if (Type == fcInteger && Subtype == fsAutoInc) Result.DataType = ftAutoInc;
  if (Type == fcFloat && Subtype == fsMoney) Result.DataType = ftCurrency;
  if (HasDeclaredSize(Type)) Result.Size = DeclaredSize;
  // For decimals Size means the number of decimals: with DeclaredDecimals 4 the result is Size 4,
  // Precision 20, replacing any size set above.
  if (Type == fcBCD) {
    Result.Size = DeclaredDecimals;
    Result.Precision = 20;
  }
  return true;
}
