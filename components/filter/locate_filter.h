// The condition a locate or lookup searches with when no index serves its
// fields: each field equal to its value, ANDed left to right.
//
//   std::vector<uint8_t> blob = LocateFilterBlob(fields, {"Name", "Qty"},
//                                                Variant({...}), true, false);
//   cursor.AddFilter(nullptr, blob.data(), blob.size(), ...);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/variant.h"
#include "components/filter/filter_field_source.h"

// FieldNames[i] = value i: Values itself for one field, else its element i
// (an array of at least as many elements). CaseInsensitive compares texts
// without regard to case; PartialKey compares the last field's text as a
// prefix. Raises what the compiler raises (a missing field, a value the
// field's type cannot hold) and for an empty field list.
std::vector<uint8_t> LocateFilterBlob(const TFilterFieldSource& Fields,
                                      const std::vector<std::string>& FieldNames,
                                      const Variant& Values, bool CaseInsensitive, bool PartialKey);
