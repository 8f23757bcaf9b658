// The class library's message texts, each in one place. Texts quoted by the
// system's documents stand exactly as quoted; the others are this library's
// own. "%s" and "%d" are filled by DatabaseErrorFmt / Format.
#pragma once

namespace dbconsts {

// Datasets and fields.
inline constexpr char SNotEditing[] = "Dataset not in edit or insert mode";
inline constexpr char SNotIndexField[] = "Field '%s' is not indexed and cannot be modified";
inline constexpr char SFieldReadOnly[] = "Field '%s' cannot be modified";
inline constexpr char SFieldIndexError[] = "Field index out of range";
inline constexpr char SIndexFieldMissing[] = "Cannot access index field '%s'";
// FieldByName fills this with the name it was asked for.
inline constexpr char SFieldNotFound[] = "Field '%s' not found";
inline constexpr char SDataSetOpen[] = "Cannot perform this operation on an open dataset";
inline constexpr char SDataSetClosed[] = "Cannot perform this operation on a closed dataset";
inline constexpr char SDataSetReadOnly[] = "Cannot modify a read-only dataset";
inline constexpr char SDataSetEmpty[] = "Cannot perform this operation on an empty dataset";
inline constexpr char SRecordNotFound[] = "Record not found";
inline constexpr char SInvalidBookmark[] = "Bookmark does not belong to the dataset's current order";
inline constexpr char SCircularDataLink[] = "Circular datalinks are not allowed";
// The arguments are the field, the expected type and the actual type. All are texts, so a swapped
// pair would still format but mislead.
inline constexpr char SFieldTypeMismatch[] = "Type mismatch for field '%s', expecting: %s actual: %s";
// The sizes are %d and take integers, unlike the type names above.
inline constexpr char SFieldSizeMismatch[] = "Size mismatch for field '%s', expecting: %d actual: %d";
// The type goes in as text, such as FieldTypeName gives, not as its ordinal.
inline constexpr char SNoFieldClass[] = "Field '%s' is of type %s, for which there is no field class";
inline constexpr char SFieldAccessError[] = "Cannot access field '%s' as type %s";
// Order: value, field, lowest, highest. The numbers are texts so that limits of different number
// kinds fit. For 40000 in a Smallint field the range part reads "-32768 to 32767".
inline constexpr char SFieldRangeError[] =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr char SFieldDataSetMissing[] = "Field '%s' has no dataset";
inline constexpr char SLookupInfoError[] = "Lookup information for field '%s' is incomplete";
inline constexpr char SNoBlobStream[] = "Field '%s' cannot be read or written as a BLOB here";
inline constexpr char SBCDConversion[] = "Field '%s': the dataset cannot convert decimal values";
inline constexpr char SInvalidBoolValue[] = "'%s' is not a valid boolean value";
inline constexpr char SInvalidFieldKind[] = "Field '%s' cannot be changed while its dataset is open";

// Field and index definitions.
inline constexpr char SInvalidFieldSize[] = "Invalid field size";
inline constexpr char SFieldNameMissing[] = "Field name missing";
inline constexpr char SDuplicateFieldName[] = "Duplicate field name '%s'";
// Takes the whole list as one argument, separators included: "No index for fields 'A;B'".
inline constexpr char SNoIndexForFields[] = "No index for fields '%s'";

// Texts of the filter-expression compiler.
inline constexpr char STextTrue[] = "True";
inline constexpr char STextFalse[] = "False";
// A fragment, not a message: it can fill the %s of SExprExpected to read "Expression expected but
// nothing found".
inline constexpr char SExprNothing[] = "nothing";
inline constexpr char SExprInvalidChar[] = "Invalid filter expression character: '%s'";
inline constexpr char SExprStringTerminator[] = "Unterminated string constant";
inline constexpr char SExprNameTerminator[] = "Unterminated field name";
// The %s has no quotes around it, unlike in SExprInvalidChar, so any quotes must come with the
// argument.
inline constexpr char SExprExpected[] = "Expression expected but %s found";
inline constexpr char SExprNoRParen[] = "')' expected but %s found";
inline constexpr char SExprTermination[] = "Filter expression incorrectly terminated";
inline constexpr char SExprNotBoolean[] = "Field '%s' is not of type Boolean";
inline constexpr char SExprIncorrect[] = "Incorrectly formed filter expression";
inline constexpr char SExprBadNullTest[] = "NULL only allowed with '=' and '<>'";
inline constexpr char SExprRangeError[] = "Constant out of range";
inline constexpr char SExprBadField[] = "Field '%s' cannot be used in a filter expression";

// Parameters.
inline constexpr char SParameterNotFound[] = "Parameter '%s' not found";
inline constexpr char SParamTooBig[] = "Parameter '%s', cannot save data larger than %d bytes";
inline constexpr char SInvalidVersion[] = "Unable to load bind parameters";

// Objects, lists, streams, variants.
inline constexpr char SAssignError[] = "Cannot assign a %s to a %s";
// TFields::Fields and TIndexDefs::Items pass the refused index, so -1 gives "List index out of
// bounds (-1)".
inline constexpr char SListIndexError[] = "List index out of bounds (%d)";
// Has no placeholder. TFileStream appends a colon and the system's reason, also when asking for
// the file's size fails.
inline constexpr char SReadError[] = "Stream read error";
// TFileStream uses this for a failed resize as well as a failed write, again with the reason
// appended.
inline constexpr char SWriteError[] = "Stream write error";
// %s because the 64-bit number arrives through std::to_string. Seek reports the offset requested,
// not the position it leads to: -10 from position 4 shows -10, not -6.
inline constexpr char SStreamPosition[] = "Stream position %s is out of range";
inline constexpr char SStreamTooLarge[] = "Stream size would exceed %s bytes";
// File name first, then the reason. SFCreateError keeps the same order, and TFileStream fills both
// alike.
inline constexpr char SFOpenError[] = "Cannot open file \"%s\": %s";
inline constexpr char SFCreateError[] = "Cannot create file \"%s\": %s";
inline constexpr char SVarTypeCast[] = "Could not convert variant of type (%s) into type (%s)";
inline constexpr char SVarArrayIndex[] = "Variant array index %d out of bounds";

}  // namespace dbconsts
