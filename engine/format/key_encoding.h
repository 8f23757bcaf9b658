// Order-preserving key images. Index keys are compared as plain unsigned byte
// strings (CompareBytes); each image below is big-endian with the sign handled
// so that byte order equals value order. The images are stored in index files.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

using KeyBytes2 = std::array<uint8_t, 2>;
using KeyBytes4 = std::array<uint8_t, 4>;
using KeyBytes8 = std::array<uint8_t, 8>;

// Most significant byte first, sign bit flipped.
KeyBytes4 Int32ToKey(int32_t value);
KeyBytes2 SmallIntToKey(int16_t value);
KeyBytes8 Int64ToKey(int64_t value);
// Most significant byte first, nothing flipped.
KeyBytes2 WordToKey(uint16_t value);
// Non-negative: the double's bytes with the top bit set; negative: every bit
// inverted. -0.0 gives the image of 0.0; NaN takes the negative rule.
KeyBytes8 FloatToKey(double value);

// Compares length bytes as unsigned values up to the first difference: 0 when
// equal (also for length 0), else -1 or 1; the result is negated when
// descending is exactly 1 (any other value means ascending).
// Inline: it runs for every key of every page searched or decoded.
// Unsigned byte order over length bytes, -1, 0 or 1. Keys are short and
// compared by the thousand per page, so this reads eight (then four) bytes
// at a time as big-endian words rather than calling memcmp.
static_assert(std::endian::native == std::endian::little, "CompareKeyBytes reads words as little-endian");
inline int32_t CompareKeyBytes(const uint8_t* a, const uint8_t* b, size_t length) {
  for (; length >= 8; a += 8, b += 8, length -= 8) {
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  if (length >= 4) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    if (x != y) return __builtin_bswap32(x) < __builtin_bswap32(y) ? -1 : 1;
    a += 4, b += 4, length -= 4;
  }
  for (; length > 0; ++a, ++b, --length)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}

// How many leading bytes of a and b (length bytes each) are equal.
inline size_t CommonPrefix(const uint8_t* a, const uint8_t* b, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return i + static_cast<size_t>(__builtin_ctzll(x ^ y)) / 8;  // first differing byte
  }
  while (i < length && a[i] == b[i]) ++i;
  return i;
}

inline int32_t CompareBytes(const void* a, const void* b, uint16_t length, uint8_t descending) {
  const int32_t result =
      CompareKeyBytes(static_cast<const uint8_t*>(a), static_cast<const uint8_t*>(b), length);
  return descending == 1 ? -result : result;
}

// The negated value; the most negative value stays itself (no overflow).
int32_t NegateInteger(int32_t value);
