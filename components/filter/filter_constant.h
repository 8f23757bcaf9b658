// The value of a filter constant in the stored form of the field it is
// compared with. Texts (every literal of a filter text) are converted with
// the platform's text conversions, other values with the variant ones.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/variant.h"
#include "components/filter/filter_field_source.h"
#include "engine/format/field_types.h"

struct TFilterConstant {
  FieldTypeCode Type = 0;
  std::vector<uint8_t> Bytes;
};

// Value (not Null) for Field of any type but ftString: i16, i32, u16, double,
// ScaledDecimal with the field's decimals, day number, milliseconds of the
// day, timestamp milliseconds as a double, or a u16 boolean. Raises "Constant
// out of range" for a value the type cannot hold, "Field '%s' cannot be used
// in a filter expression" for a type without constants, and the conversion
// error of a text that does not convert.
TFilterConstant EncodeFilterConstant(const TFilterFieldInfo& Field, const Variant& Value);
