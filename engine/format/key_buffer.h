// KeyBuffer: a zeroed scratch key of a given length, on the stack up to the
// longest key an index file may name (every key a header admits fits), on
// the heap beyond. Owns its bytes; not copyable.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/format/index_descriptor.h"

class KeyBuffer {
 public:
  explicit KeyBuffer(size_t length) {
    length = std::max<size_t>(length, 1);
    if (length > local_.size()) heap_.resize(length);
    data_ = heap_.empty() ? local_.data() : heap_.data();
    std::memset(data_, 0, length);
  }
  KeyBuffer(const KeyBuffer&) = delete;
  KeyBuffer& operator=(const KeyBuffer&) = delete;
  uint8_t* data() { return data_; }

 private:
  std::array<uint8_t, kMaxStoredKeyLength> local_;
  std::vector<uint8_t> heap_;
  uint8_t* data_ = nullptr;
};
