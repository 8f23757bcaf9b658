// The parameter record a statement binds: one descriptor per parameter
// (field number i + 1, the name cut to 30 characters, the engine type code
// of its data type, its value's size, decimals 4 for a decimal, the offset
// of its slot) and the values packed from offset 0, each a presence byte
// (0 for NULL) and the value in the engine's stored form:
//
//   offset 0            offset n0 + 1
//   [p0][value 0: n0]   [p1][value 1: n1] ...
//
// Parameter i takes the value of the first parameter of its name
// (TVarnelParams::GetItem), so repeated names share one value.
#pragma once

#include "sql/query_model.h"

class TVarnelParams;

inline constexpr int kMaxBoundParams = 1024;      // the statement's descriptor list
inline constexpr int kMaxBoundValueSize = 255;    // a descriptor's one-byte size
inline constexpr int kMaxBoundRecordSize = 65535; // 16-bit offsets

// Refuses, naming the parameter and before anything is narrowed: a
// parameter without a data type ("No value for parameter '%s'"), a value
// above 255 bytes (a string above 254 characters), values above 65535
// bytes together and more than 1024 parameters; unknown and unsupported
// types raise the parameter's own errors.
ParamRecord BuildParamRecord(const TVarnelParams& Params);
