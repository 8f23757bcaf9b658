// TKeyBuffer: one bound of a key range (or the lookup key) as it is
// assembled field by field: a record image whose key fields hold the
// bound's values, how many leading key fields the bound gives, and whether
// it holds a bound at all.
#pragma once

#include <cstdint>
#include <vector>

struct TKeyBuffer {
  bool Modified = false;
  int FieldCount = 0;
  std::vector<uint8_t> Record;  // the dataset's record size

  friend bool operator==(const TKeyBuffer&, const TKeyBuffer&) = default;
};

// The six key buffers of a dataset, by position.
enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave };
inline constexpr int kKeyBufferCount = 6;
