/*
 * Checks a proposed table definition and completes it in place. ValidateTableDefinition tests the
 * table-wide limits, then the fields, then the indexes, and last the record size that results. The
 * order matters: key lengths and the record layout are built from the storageSize that
 * ValidateFieldDefs fills in. A failed check raises an engine error naming the file and, where
 * there is one, the field or index; entries handled before it have already been rewritten.
 */
#include "engine/table/table_definition.h"

#include <algorithm>
#include <string>

#include "engine/format/data_header.h"
#include "engine/format/field_type_traits.h"
#include "engine/engine_error.h"
#include "engine/text_utils.h"
#include "engine/expr/value_validators.h"
#include "platform/win1252.h"

namespace {

constexpr size_t kValueTextMax = 50;
constexpr size_t kDescriptionMax = 50;
constexpr size_t kExpressionMax = 255;

// Trimmed, cut to max and upper-cased: how names are compared.
std::string NameKey(const std::string& name, size_t max) {
  // The trim comes before the cut, so leading blanks do not use up max. Names that differ only in
  // case or beyond max count as the same.
  return AnsiUpperCase(TrimChar(name, ' ').substr(0, max));
}

bool StartsWithLetter(const std::string& name) {
  const std::string upper = AnsiUpperCase(TrimChar(name, ' '));
  // An empty or all-blank name fails here too.
  return !upper.empty() && IsCharAlpha(upper[0]);
}

// Only text is upper-cased, so keyword must be given in capitals.
bool IsKeyword(std::string_view text, std::string_view keyword) { return UpperCase(text) == keyword; }

const FieldDescriptor* FindByNumber(const std::vector<FieldDescriptor>& fields, uint16_t number) {
  for (const FieldDescriptor& f : fields) {
    if (f.fieldNumber == number) return &f;
  }
  return nullptr;
}

}  // namespace

RecordLayout ComputeRecordLayout(const std::vector<FieldDescriptor>& fields) {
  RecordLayout layout;
  for (const FieldDescriptor& f : fields) {
    if (f.type == fcBlob) ++layout.blobFieldCount;
    // The extra byte is the presence byte: a field of 4 storage bytes takes 5. A stored
    // auto-increment field adds nothing, because it has a fixed offset and no slot of its own.
    if (f.calculated) {
      layout.calculatedAreaSize += f.storageSize + 1;
    } else if (!f.IsAutoInc()) {
      layout.recordSize += f.storageSize + 1;
    }
  }
  return layout;
}

bool IsValidValueText(std::string_view text, FieldTypeCode type) {
  // Empty stands for no default or no limit, whatever the type.
  if (text.empty()) return true;
  switch (type) {
    case fcString:
    case fcBytes: return true;
    case fcBoolean: return IsKeyword(text, "TRUE") || IsKeyword(text, "FALSE");
    case fcWord: return IsValidWordText(text);
    case fcSmallInt: return IsValidSmallIntText(text);
    case fcInteger: return IsValidIntegerText(text);
    case fcFloat: return IsValidFloatText(text);
    case fcBCD: return IsValidCurrencyText(text);
    case fcDate: return IsKeyword(text, "DATE") || IsValidDateText(text);
    case fcTime: return IsKeyword(text, "TIME") || IsValidTimeText(text);
    case fcTimestamp:
      // A timestamp accepts a date or a time alone as well as both together. Minimum and maximum
      // pass through the same test as the default, so the keywords are accepted there too.
      return IsKeyword(text, "NOW") || IsKeyword(text, "DATE") || IsKeyword(text, "TIME") ||
             IsValidDateText(text) || IsValidDateTimeText(text) || IsValidTimeText(text);
    default: return true;
  }
}

// Each field is checked against those before it, whose names are already trimmed and cut. With
// assignOffsets the first pass places the stored fields and a second one the calculated fields,
// since these can stand anywhere in the list but must lie behind all stored slots.
void ValidateFieldDefs(const std::string& fileName, bool assignOffsets,
                       std::vector<FieldDescriptor>& fields) {
  // Wider than the 16-bit field offset, so the running total does not wrap in a table that is too
  // large.
  int offset = kFirstSlotOffset;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDescriptor& f = fields[i];
    f.name = TrimChar(f.name, ' ').substr(0, kFieldNameMax);
    auto fail = [&](EngineErrorCode code) { RaiseEngineError(code, fileName, f.name); };
    if (!StartsWithLetter(f.name)) fail(ec::InvalidFieldName);
    const std::string key = NameKey(f.name, kFieldNameMax);
    for (size_t j = 0; j < i; ++j) {
      if (NameKey(fields[j].name, kFieldNameMax) == key) fail(ec::InvalidFieldName);
    }
    for (size_t j = 0; j < i; ++j) {
      if (fields[j].fieldNumber == f.fieldNumber) fail(ec::InvalidFieldDefinition);
    }
    if (!TraitsOf(f.type).definable) fail(ec::InvalidFieldDefinition);
    if (HasDeclaredSize(f.type)) {
      if (f.declaredSize > kMaxDeclaredSize) fail(ec::InvalidFieldDefinition);
      // A string of size 0 would keep no character of any value.
      if (f.type == fcString && f.declaredSize == 0) fail(ec::InvalidFieldDefinition);
    } else {
      // A size given for a type that takes none is reset, not refused; decimals on a type other
      // than fcBCD are treated the same way below.
      f.declaredSize = 0;
    }
    // The texts are checked as they will be stored.
    f.defaultValue = f.defaultValue.substr(0, kValueTextMax);
    f.minimum = f.minimum.substr(0, kValueTextMax);
    f.maximum = f.maximum.substr(0, kValueTextMax);
    f.description = f.description.substr(0, kDescriptionMax);
    f.expression = f.expression.substr(0, kExpressionMax);
    if (!IsValidValueText(f.defaultValue, f.type) || !IsValidValueText(f.minimum, f.type) ||
        !IsValidValueText(f.maximum, f.type))
      fail(ec::InvalidValidityCheck);
    if (f.type != fcBCD) {
      f.declaredDecimals = 0;
    } else if (f.declaredDecimals > kMaxDecimals) {
      fail(ec::InvalidFieldDefinition);
    }
    // Needs the size and decimals settled above; the slot offsets, the record layout and the index
    // key lengths all build on it.
    f.storageSize = static_cast<uint8_t>(StorageSizeOf(f.type, f.declaredSize));
    f.storageDecimals = f.declaredDecimals;
    if (assignOffsets && !f.calculated) {
      if (f.IsAutoInc()) {
        f.offset = kAutoIncOffset;
      } else {
        // Past 65535 the record size check refuses the table.
        f.offset = static_cast<uint16_t>(offset);
        // After a field of 4 storage bytes the next slot starts 5 bytes on, and after one of 20 a
        // further 21.
        offset += f.storageSize + 1;
      }
    }
  }
  // Without assignOffsets the offsets stay as the caller gave them.
  if (!assignOffsets) return;
  // Calculated fields of a stored table live behind the record in memory.
  for (FieldDescriptor& f : fields) {
    if (!f.calculated) continue;
    // Goes on from the end of the stored slots. The cap keeps a large offset from wrapping round
    // to a low one inside the record.
    f.offset = static_cast<uint16_t>(std::min(offset, 65535));
    offset += f.storageSize + 1;
  }
}

void ValidateIndexDefs(const std::string& fileName, uint16_t languageId,
                       const std::vector<FieldDescriptor>& fields,
                       std::vector<IndexDescriptor>& indexes) {
  // Entry 0 is the primary index, so an empty list means that the table has no key.
  if (indexes.empty()) RaiseEngineError(ec::InvalidKeySize, fileName, {}, "Primary");
  int primaryFields = 0;
  for (size_t n = 0; n < indexes.size(); ++n) {
    IndexDescriptor& d = indexes[n];
    const std::string slotName = n == 0 ? std::string("Primary") : TrimChar(d.name, ' ');
    auto fail = [&](EngineErrorCode code) { RaiseEngineError(code, fileName, {}, slotName); };
    int keyLength = 0;
    int count = 0;
    // The list of field numbers ends at the first 0 or at the full array; numbers after a 0 are
    // ignored.
    while (count < kMaxIndexKeyFields && d.fieldNumbers[count] != 0) {
      const uint16_t number = d.fieldNumbers[count];
      const FieldDescriptor* f = FindByNumber(fields, number);
      // Raised directly because fail has no place for the field number that was not found.
      if (!f) RaiseEngineError(ec::InvalidIndexField, fileName, std::to_string(number), slotName);
      if (f->type == fcBlob) fail(ec::InvalidIndexFieldType);
      const bool sortKey = f->type == fcString && languageId != 0;
      // One presence byte per field. A string of 20 storage bytes takes 21, or 81 when a language
      // other than 0 makes it a sort key.
      keyLength += (sortKey ? f->storageSize * 4 : f->storageSize) + 1;
      ++count;
    }
    // A length of 0 means that no field was listed. The upper limit is tested before the 4 bytes
    // for a non-unique index are added, so it covers the key fields alone.
    if (keyLength == 0 || keyLength > kMaxKeyLength) fail(ec::InvalidKeySize);
    if (n == 0) {
      primaryFields = count;
    } else {
      if (!StartsWithLetter(d.name)) fail(ec::InvalidIndexName);
      const std::string key = NameKey(d.name, kIndexNameMax);
      // Starts at 1 because the primary index is known by its place, and its name is not compared.
      for (size_t m = 1; m < n; ++m) {
        if (NameKey(indexes[m].name, kIndexNameMax) == key) fail(ec::IndexExists);
      }
      // A secondary index carries the primary key fields as well.
      if (count + primaryFields > kMaxIndexKeyFields) fail(ec::IndexLimits);
      // Room for the record ID that follows the fields in a non-unique key: one field of 4 storage
      // bytes gives 5, then 9.
      if (!d.unique) keyLength += 4;
      d.name = TrimChar(d.name, ' ').substr(0, kIndexNameMax);
    }
    d.fieldCount = static_cast<uint8_t>(count);
    d.keyLength = static_cast<uint16_t>(keyLength);
    // The index comes out with no pages, whatever links the caller's descriptor held.
    d.rootPage = 0;
    d.freePageHead = 0;
  }
}

void ValidateTableDefinition(const std::string& fileName, uint16_t languageId, uint16_t /*sortId*/,
                             bool encrypted, const std::string& password, uint16_t blobBlockSize,
                             std::vector<FieldDescriptor>& fields,
                             std::vector<IndexDescriptor>& indexes) {
  // The password is stored as given, so it is checked as given.
  if (encrypted && (TrimChar(password, ' ').empty() || password.size() > kMaxPasswordLength))
    RaiseEngineError(ec::InvalidPassword, fileName);
  // Only the default language is available.
  if (languageId != 0) RaiseEngineError(ec::LanguageNotAvailable, fileName);
  if (fields.size() > kMaxFieldCount) RaiseEngineError(ec::FieldLimits, fileName);
  // The one extra entry is the primary index.
  if (indexes.size() > size_t{kMaxSecondaryIndexes} + 1) RaiseEngineError(ec::IndexLimits, fileName);
  if (blobBlockSize < kMinBlobBlockSize) RaiseEngineError(ec::BlobLimits, fileName);
  ValidateFieldDefs(fileName, true, fields);
  ValidateIndexDefs(fileName, languageId, fields, indexes);
  // Only now are the storage sizes known, so the limits on blob fields and record size have to
  // wait until here.
  const RecordLayout layout = ComputeRecordLayout(fields);
  if (layout.blobFieldCount > kMaxBlobFieldCount) RaiseEngineError(ec::BlobLimits, fileName);
  // Both parts share one buffer in memory, and TRecord keeps its size in 16 bits. A record of
  // 65000 bytes with 600 calculated ones is refused, though each part alone would fit.
  if (layout.recordSize + layout.calculatedAreaSize > 65535) RaiseEngineError(ec::MaxRecordSize, fileName);
}
