// Order-preserving key images. Index keys are compared as plain unsigned byte
// strings (CompareBytes); each image below is big-endian with the sign handled
// so that byte order equals value order. The images are stored in index files.
#pragma once

#include <array>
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
inline int32_t CompareBytes(const void* a, const void* b, uint16_t length, uint8_t descending) {
  const int c = length == 0 ? 0 : std::memcmp(a, b, length);  // unsigned bytes
  const int32_t result = c < 0 ? -1 : (c > 0 ? 1 : 0);
  return descending == 1 ? -result : result;
}

// The negated value; the most negative value stays itself (no overflow).
int32_t NegateInteger(int32_t value);
