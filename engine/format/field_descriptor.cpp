/*
 * Maps a field's descriptor to and from its fixed-offset image, and checks descriptors against the
 * record they describe. StorageSizeOf derives the size a type must have, and CheckFieldLayout
 * compares the stored size with it before using that size to find where the slot ends.
 */
#include "engine/format/field_descriptor.h"

#include <cmath>
#include <cstring>

#include "engine/format/field_type_traits.h"
#include "engine/format/le_codec.h"

FieldDescriptor DecodeFieldDescriptor(const uint8_t* p) {
  FieldDescriptor f;
  f.fieldNumber = le::GetU16(p + 0);
  f.name = le::GetText(p + 2, 30);
  f.description = le::GetText(p + 33, 50);
  f.type = p[84];
  f.subtype = p[85];
  f.declaredSize = p[86];
  f.declaredDecimals = p[87];
  f.storageSize = p[88];
  f.storageDecimals = p[89];
  f.offset = le::GetU16(p + 90);
  // Any nonzero byte reads as true and is written back as 1; the calculated flag works the same
  // way.
  f.required = p[92] != 0;
  f.minimum = le::GetText(p + 94, 50);
  f.maximum = le::GetText(p + 145, 50);
  f.defaultValue = le::GetText(p + 196, 50);
  f.calculated = p[247] != 0;
  f.expression = le::GetText(p + 248, 255);
  return f;
}

void EncodeFieldDescriptor(const FieldDescriptor& f, uint8_t* p) {
  // Clears what no field covers, such as byte 93 and everything from 504 on.
  std::memset(p, 0, kFieldDescriptorSize);
  le::PutU16(p + 0, f.fieldNumber);
  le::PutText(p + 2, 30, f.name);
  le::PutText(p + 33, 50, f.description);
  p[84] = f.type;
  p[85] = f.subtype;
  p[86] = f.declaredSize;
  p[87] = f.declaredDecimals;
  p[88] = f.storageSize;
  p[89] = f.storageDecimals;
  le::PutU16(p + 90, f.offset);
  p[92] = f.required ? 1 : 0;
  le::PutText(p + 94, 50, f.minimum);
  le::PutText(p + 145, 50, f.maximum);
  le::PutText(p + 196, 50, f.defaultValue);
  p[247] = f.calculated ? 1 : 0;
  le::PutText(p + 248, 255, f.expression);
  // 504: the run-time expression, never stored; 508..767 zero.
}

int StorageSizeOf(FieldTypeCode type, int declaredSize) {
  const int size = TraitsOf(type).storageSize;
  if (size != kDeclared) return size;
  return type == fcString ? declaredSize + 1 : declaredSize;
}

bool IsNonFiniteValue(const FieldDescriptor& field, const uint8_t* value) {
  // The type is tested first, so eight bytes are read only from types that store eight.
  return (field.type == fcFloat || field.type == fcTimestamp) && !std::isfinite(le::GetF64(value));
}

[[nodiscard]] EngineErrorCode CheckFieldLayout(const std::vector<FieldDescriptor>& fields, int recordSize,
                                 int calculatedAreaSize) {
  for (const FieldDescriptor& f : fields) {
    // An unknown type yields -1 and a string declared as 255 yields 256; neither fits the one-byte
    // storageSize, so both are refused here.
    if (StorageSizeOf(f.type, f.declaredSize) != f.storageSize) return ec::RecordsCorrupt;
    // One past the last value byte, the 1 being the presence byte: offset 9 with 4 value bytes
    // ends at 14, so the record needs at least 14 bytes.
    int end = int{f.offset} + 1 + f.storageSize;
    if (f.calculated) {
      // Calculated slots lie behind the stored record: with a record of 100 and an area of 20 they
      // must fall within bytes 100 to 119.
      if (f.offset < recordSize || end > recordSize + calculatedAreaSize) return ec::RecordsCorrupt;
    } else if (f.IsAutoInc()) {
      // Its four bytes, 5 to 8, end just before the first ordinary slot at 9.
      if (f.offset != kAutoIncOffset) return ec::RecordsCorrupt;
    } else if (f.offset < kFirstSlotOffset || end > recordSize) {
      return ec::RecordsCorrupt;
    }
  }
  return ec::None;
}
