// Little-endian codecs of the native values a field exchanges with its
// dataset (the engine's stored forms): i16, u16, i32, double.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace native {

// Shifts place the bytes, so the result depends neither on the host's byte order nor on the
// alignment of at. 0x1234 is stored as 34 12.
inline void PutU16(void* at, uint16_t v) {
  auto* p = static_cast<uint8_t*>(at);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t GetU16(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void PutI16(void* at, int16_t v) { PutU16(at, static_cast<uint16_t>(v)); }
// The cast keeps the bit pattern, so FF FF gives -1.
inline int16_t GetI16(const void* at) { return static_cast<int16_t>(GetU16(at)); }

inline void PutU32(void* at, uint32_t v) {
  auto* p = static_cast<uint8_t*>(at);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetU32(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  uint32_t v = 0;
  // Widened before the shift: as a plain int, a top byte of 0x80 or more shifted by 24 would not
  // fit.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
inline void PutI32(void* at, int32_t v) { PutU32(at, static_cast<uint32_t>(v)); }
inline int32_t GetI32(const void* at) { return static_cast<int32_t>(GetU32(at)); }

inline void PutU64(void* at, uint64_t v) {
  auto* p = static_cast<uint8_t*>(at);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint64_t GetU64(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  uint64_t v = 0;
  // The 64-bit cast is required, since shifting a 32-bit value by 32 or more is undefined.
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}
// Copies the bits without converting the number: 1.0 is stored as 00 00 00 00 00 00 F0 3F.
inline void PutF64(void* at, double v) { PutU64(at, std::bit_cast<uint64_t>(v)); }
inline double GetF64(const void* at) { return std::bit_cast<double>(GetU64(at)); }

}  // namespace native
