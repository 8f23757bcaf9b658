// The cipher of encrypted tables: every byte is XORed with a running two-byte
// key that starts from a fixed pair at the start of each run (one record
// image, the descriptor block, the password, the description, one page, one
// block). The transform is its own inverse.
//
// The run length is a 16-bit count in the stored format: only the first
// (length mod 65536) bytes of a run are transformed, so a run of exactly
// 65536 bytes stays as it is. Files are written this way and must be read the
// same way.
#pragma once

#include <cstddef>
#include <cstdint>

struct CipherKeyPair {
  uint8_t Low;
  uint8_t High;
};

// Field descriptors, record images, index pages and BLOB blocks.
inline constexpr CipherKeyPair RecordKeyPair{0x6B, 0xD2};
// The password and the description in the data-file header.
inline constexpr CipherKeyPair HeaderKeyPair{0x2F, 0x95};

// For each of the first (length mod 65536) bytes: byte ^= low ^ high, then
// low += 1 and high -= 1 (mod 256).
void EncryptBuffer(void* buffer, size_t length, uint8_t keyLow, uint8_t keyHigh);
void DecryptBuffer(void* buffer, size_t length, uint8_t keyLow, uint8_t keyHigh);

inline void EncryptBuffer(void* buffer, size_t length, CipherKeyPair key) {
  EncryptBuffer(buffer, length, key.Low, key.High);
}
inline void DecryptBuffer(void* buffer, size_t length, CipherKeyPair key) {
  DecryptBuffer(buffer, length, key.Low, key.High);
}
