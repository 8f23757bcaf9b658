// The key image of one field value: the order-preserving form of its stored
// bytes (without the presence byte). Shared by index keys built from records
// and by the filter optimiser's keys built from constants, so both agree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/field_descriptor.h"

// Writes field.storageSize bytes to dest from value (at most valueSize bytes
// are read). Strings stop at their zero and are padded with zeros; with
// caseInsensitive, a-z become A-Z (other bytes keep their case).
void EncodeFieldKey(const FieldDescriptor& field, const uint8_t* value, size_t valueSize, uint8_t* dest,
                    bool caseInsensitive);
