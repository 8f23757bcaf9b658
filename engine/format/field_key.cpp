/*
 * Builds the key image of a value by choosing a conversion from the field's type and writing the
 * result straight to dest. Numbers, dates and times go through the key converters, strings are
 * copied up to their zero, and other types are copied as raw bytes.
 */
#include "engine/format/field_key.h"

#include <algorithm>
#include <cstring>

#include "engine/format/field_types.h"
#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"

void EncodeFieldKey(const FieldDescriptor& field, const uint8_t* value, size_t valueSize, uint8_t* dest,
                    bool caseInsensitive) {
  auto put = [&](const auto& bytes) { std::copy(bytes.begin(), bytes.end(), dest); };
  const size_t size = field.storageSize;
  switch (field.type) {
    case fcString: {
      std::memset(dest, 0, size);
      // The last byte stays zero: a storage size of 21 leaves room for 20 characters. Size 0 is
      // caught before the subtraction could wrap.
      const size_t room = std::min(size > 0 ? size - 1 : 0, valueSize);
      for (size_t i = 0; i < room && value[i] != 0; ++i) {
        const uint8_t c = value[i];
        dest[i] = caseInsensitive && c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
      }
      return;
    }
    case fcDate:
    case fcInteger:
    // This and the other fixed-size cases ignore valueSize, so value must hold the type's full
    // width.
    case fcTime: put(Int32ToKey(le::GetI32(value))); return;
    case fcSmallInt: put(SmallIntToKey(static_cast<int16_t>(le::GetU16(value)))); return;
    case fcBoolean:
    case fcWord: put(WordToKey(le::GetU16(value))); return;
    case fcFloat:
    case fcTimestamp: put(FloatToKey(le::GetF64(value))); return;
    case fcBCD: put(Int64ToKey(static_cast<int64_t>(le::GetU64(value)))); return;
    default:
      // A value shorter than the field leaves a zero tail, not old bytes of dest.
      std::memset(dest, 0, size);
      std::memcpy(dest, value, std::min(size, valueSize));
      return;
  }
}
