/*
 * Turns numbers into byte arrays whose unsigned byte order matches numeric order, by adjusting the
 * sign bit and writing the most significant byte first.
 */
#include "engine/format/key_encoding.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace {

template <std::size_t N>
std::array<uint8_t, N> BigEndian(uint64_t bits) {
  std::array<uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * (N - 1 - i)));
  return out;
}

}  // namespace

KeyBytes4 Int32ToKey(int32_t value) {
  // Flipping the sign bit puts negatives first: -1 becomes 7F FF FF FF and 0 becomes 80 00 00 00.
  return BigEndian<4>(static_cast<uint32_t>(value) ^ 0x80000000u);
}

KeyBytes2 SmallIntToKey(int16_t value) {
  return BigEndian<2>(static_cast<uint16_t>(value) ^ 0x8000u);
}

KeyBytes8 Int64ToKey(int64_t value) {
  return BigEndian<8>(static_cast<uint64_t>(value) ^ 0x8000000000000000ull);
}

KeyBytes2 WordToKey(uint16_t value) { return BigEndian<2>(value); }

KeyBytes8 FloatToKey(double value) {
  if (value == 0.0) value = 0.0;  // -0.0 sorts as 0.0
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  if (value >= 0.0) return BigEndian<8>(bits | 0x8000000000000000ull);
  // Inverting makes larger magnitudes sort lower and clears a negative's sign bit, placing it
  // below every non-negative image.
  return BigEndian<8>(~bits);  // below zero, or NaN
}

int32_t NegateInteger(int32_t value) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}
