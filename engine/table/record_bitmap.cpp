#include "engine/table/record_bitmap.h"

#include <cstring>

namespace {

// Byte and bit of a record, or false when it lies outside the bitmap.
bool Locate(uint32_t recordNumber, int32_t size, int64_t& byte, int& bit) {
  if (recordNumber < 1 || size <= 0) return false;
  byte = (static_cast<int64_t>(recordNumber) - 1) / 8;
  bit = static_cast<int>((recordNumber - 1) % 8);
  return byte < size;
}

}  // namespace

int32_t BitmapSizeFor(uint32_t physicalCount) {
  return static_cast<int32_t>(physicalCount / 8 + 1);
}

void BitmapAnd(const uint8_t* source, uint8_t* dest, int32_t size) {
  for (int32_t i = 0; i < size; ++i) dest[i] = static_cast<uint8_t>(dest[i] & source[i]);
}

void BitmapOr(const uint8_t* source, uint8_t* dest, int32_t size) {
  for (int32_t i = 0; i < size; ++i) dest[i] = static_cast<uint8_t>(dest[i] | source[i]);
}

void BitmapNot(const uint8_t* source, uint8_t* dest, int32_t size) {
  for (int32_t i = 0; i < size; ++i) dest[i] = static_cast<uint8_t>(~source[i]);
}

void BitmapSetAll(uint8_t* bitmap, int32_t size) {
  if (size > 0) std::memset(bitmap, 0xFF, static_cast<size_t>(size));
}

void BitmapClearAll(uint8_t* bitmap, int32_t size) {
  if (size > 0) std::memset(bitmap, 0, static_cast<size_t>(size));
}

void SetRecordBit(uint32_t recordNumber, uint8_t* bitmap, int32_t size) {
  int64_t byte;
  int bit;
  if (Locate(recordNumber, size, byte, bit)) bitmap[byte] = static_cast<uint8_t>(bitmap[byte] | (1u << bit));
}

void ClearRecordBit(uint32_t recordNumber, uint8_t* bitmap, int32_t size) {
  int64_t byte;
  int bit;
  if (Locate(recordNumber, size, byte, bit)) bitmap[byte] = static_cast<uint8_t>(bitmap[byte] & ~(1u << bit));
}

bool TestRecordBit(uint32_t recordNumber, const uint8_t* bitmap, int32_t size) {
  int64_t byte;
  int bit;
  return Locate(recordNumber, size, byte, bit) && ((bitmap[byte] >> bit) & 1u) != 0;
}

bool FindNextRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber,
                    uint32_t highestRecord) {
  if (size <= 0) return false;
  int64_t limit = static_cast<int64_t>(size) * 8;  // last record the bitmap holds
  if (static_cast<int64_t>(highestRecord) < limit) limit = highestRecord;
  int64_t r = static_cast<int64_t>(recordNumber) + 1;
  while (r <= limit) {
    int64_t byte = (r - 1) / 8;
    int bit = static_cast<int>((r - 1) % 8);
    uint8_t rest = static_cast<uint8_t>(bitmap[byte] >> bit);
    if (rest == 0) {  // nothing left in this byte: skip zero bytes
      ++byte;
      while (byte < size && bitmap[byte] == 0) ++byte;
      r = byte * 8 + 1;
      continue;
    }
    while ((rest & 1u) == 0) {
      rest = static_cast<uint8_t>(rest >> 1);
      ++r;
    }
    if (r > limit) return false;
    recordNumber = static_cast<uint32_t>(r);
    return true;
  }
  return false;
}

bool FindPriorRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber) {
  if (size <= 0 || recordNumber <= 1) return false;
  int64_t r = static_cast<int64_t>(recordNumber) - 1;
  int64_t top = static_cast<int64_t>(size) * 8;
  if (r > top) r = top;
  while (r >= 1) {
    int64_t byte = (r - 1) / 8;
    int bit = static_cast<int>((r - 1) % 8);
    uint8_t low = static_cast<uint8_t>(bitmap[byte] & ((2u << bit) - 1u));  // bits 0..bit
    if (low == 0) {
      --byte;
      while (byte >= 0 && bitmap[byte] == 0) --byte;
      if (byte < 0) return false;
      r = byte * 8 + 8;
      continue;
    }
    while (((low >> bit) & 1u) == 0) {
      --bit;
      --r;
    }
    recordNumber = static_cast<uint32_t>(r);
    return true;
  }
  return false;
}

uint32_t CountRecords(const uint8_t* bitmap, int32_t size, uint32_t highestRecord) {
  uint32_t count = 0;
  uint32_t r = 0;
  while (FindNextRecord(bitmap, size, r, highestRecord)) ++count;
  return count;
}
