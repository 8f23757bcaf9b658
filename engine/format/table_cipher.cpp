/*
 * XORs a buffer in place with two counters moving in opposite directions; decryption reruns
 * encryption from the same starting pair, which restores the bytes.
 */
#include "engine/format/table_cipher.h"

void EncryptBuffer(void* buffer, size_t length, uint8_t keyLow, uint8_t keyHigh) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  const uint16_t count = static_cast<uint16_t>(length);  // 16-bit run count of the format
  for (uint16_t i = 0; i < count; ++i) {
    bytes[i] ^= static_cast<uint8_t>(keyLow ^ keyHigh);
    ++keyLow;
    --keyHigh;
  }
}

void DecryptBuffer(void* buffer, size_t length, uint8_t keyLow, uint8_t keyHigh) {
  EncryptBuffer(buffer, length, keyLow, keyHigh);
}
