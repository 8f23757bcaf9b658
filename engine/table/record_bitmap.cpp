/*
 * Combines record sets byte by byte, changes and tests single records, and finds or counts set
 * bits. Single-record calls go through Locate, which refuses numbers outside the bitmap. Walks and
 * run counts turn a record number into a zero-based bit position, read the word holding it through
 * WordAt, mask or shift away the bits on the wrong side, and let the bit-counting functions do the
 * rest. There is no state between calls: the caller passes the bitmap and its size in bytes each
 * time.
 */
#include "engine/table/record_bitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/format/le_codec.h"

namespace {

// Byte and bit of a record, or false when it lies outside the bitmap.
bool Locate(uint32_t recordNumber, int32_t size, int64_t& byte, int& bit) {
  // Without this test record 0 would act on record 8: -1 / 8 gives byte 0 and the unsigned
  // remainder gives bit 7.
  if (recordNumber < 1 || size <= 0) return false;
  // Record 20 has 19 records before it: byte 19 / 8 = 2, bit 19 % 8 = 3.
  byte = (static_cast<int64_t>(recordNumber) - 1) / 8;
  bit = static_cast<int>((recordNumber - 1) % 8);
  return byte < size;
}

}  // namespace

int32_t BitmapSizeFor(uint32_t physicalCount) {
  // 16 records take 3 bytes, so record 17 already has room; 0 records still take one byte.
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

// Bitmaps are walked a machine word (64 records) at a time: word w holds
// bytes 8w .. 8w + 7, record 64w + 1 in its lowest bit.
namespace {

constexpr int64_t kWordBits = 64;

// Word w of a bitmap of size bytes; bytes past the end read as zero.
uint64_t WordAt(const uint8_t* bitmap, int32_t size, int64_t w) {
  const int64_t from = w * 8;
  // The direct read needs eight whole bytes. A shorter tail is put together below in the same
  // order: in a 10-byte bitmap, word 1 has bytes 8 and 9 in its low 16 bits.
  if (from + 8 <= size) return le::GetU64(bitmap + from);
  uint64_t word = 0;
  for (int64_t i = from; i < size; ++i) word |= uint64_t{bitmap[i]} << (8 * (i - from));
  return word;
}

// The bits of a word below position n (0 .. 64).
uint64_t LowBits(int64_t n) { return n >= kWordBits ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

}  // namespace

bool FindNextRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber,
                    uint32_t highestRecord) {
  if (size <= 0) return false;
  // Bits 0 .. limit - 1 hold records 1 .. limit.
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(size) * 8, highestRecord);
  int64_t bit = recordNumber;  // the bit of record recordNumber + 1
  if (bit >= limit) return false;
  int64_t w = bit / kWordBits;
  // Drops the records up to recordNumber itself: from 70 the walk starts at bit 70, in word 1, and
  // clears its low 6 bits, records 65 to 70.
  uint64_t word = WordAt(bitmap, size, w) & ~LowBits(bit % kWordBits);
  for (;;) {
    if (word != 0) {
      bit = w * kWordBits + std::countr_zero(word);
      // This is the lowest bit left, so when it lies past the limit no later one can qualify.
      if (bit >= limit) return false;
      recordNumber = static_cast<uint32_t>(bit + 1);
      return true;
    }
    if (++w * kWordBits >= limit) return false;
    word = WordAt(bitmap, size, w);
  }
}

bool FindPriorRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber) {
  if (size <= 0 || recordNumber <= 1) return false;
  // The bit of record recordNumber - 1, at most the bitmap's last.
  const int64_t bit = std::min<int64_t>(static_cast<int64_t>(recordNumber) - 1, static_cast<int64_t>(size) * 8) - 1;
  int64_t w = bit / kWordBits;
  // Keeps the starting bit and those below it: from record 70 the walk starts at bit 68 and keeps
  // the low 5 bits of word 1, records 65 to 69.
  uint64_t word = WordAt(bitmap, size, w) & LowBits(bit % kWordBits + 1);
  for (;;) {
    if (word != 0) {
      // 59 leading zeros in word 1 mean bit 63 - 59 = 4, so the record is 64 + 4 + 1 = 69.
      recordNumber = static_cast<uint32_t>(w * kWordBits + (kWordBits - 1 - std::countl_zero(word)) + 1);
      return true;
    }
    // The test sees w before the decrement, so the walk ends only after word 0 has been searched.
    if (w-- == 0) return false;
    word = WordAt(bitmap, size, w);
  }
}

uint32_t CountRunForward(const uint8_t* bitmap, int32_t size, uint32_t recordNumber, uint32_t most,
                         uint32_t highestRecord) {
  if (size <= 0 || recordNumber < 1) return 0;
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(size) * 8, highestRecord);
  int64_t bit = static_cast<int64_t>(recordNumber) - 1;
  uint32_t run = 0;
  while (run < most && bit < limit) {
    const int64_t offset = bit % kWordBits;
    // The shift brings the starting bit to the bottom and zeros in at the top, so ones is at most
    // 64 - offset; reaching that means the run may go on in the next word. With records 61 to 70
    // set, a count from 61 takes 4, then 6.
    const int64_t ones = std::countr_one(WordAt(bitmap, size, bit / kWordBits) >> offset);
    const int64_t take = std::min<int64_t>({ones, most - run, limit - bit});
    run += static_cast<uint32_t>(take);
    if (ones < kWordBits - offset) break;  // a clear bit ends the run
    bit += take;
  }
  return run;
}

uint32_t CountRunBackward(const uint8_t* bitmap, int32_t size, uint32_t recordNumber, uint32_t most) {
  if (size <= 0 || recordNumber < 1 || static_cast<int64_t>(recordNumber) > static_cast<int64_t>(size) * 8)
    return 0;
  int64_t bit = static_cast<int64_t>(recordNumber) - 1;
  uint32_t run = 0;
  while (run < most && bit >= 0) {
    const int64_t offset = bit % kWordBits;
    // The mirror image: the starting bit goes to the top and ones is at most offset + 1. After a
    // full stretch, bit lands on the top of the word below, or on -1, which ends the loop.
    const int64_t ones = std::countl_one(WordAt(bitmap, size, bit / kWordBits) << (kWordBits - 1 - offset));
    const int64_t take = std::min<int64_t>(ones, most - run);
    run += static_cast<uint32_t>(take);
    if (ones < offset + 1) break;
    bit -= take;
  }
  return run;
}

uint32_t CountRecords(const uint8_t* bitmap, int32_t size, uint32_t highestRecord) {
  if (size <= 0) return 0;
  const int64_t limit = std::min<int64_t>(static_cast<int64_t>(size) * 8, highestRecord);
  uint32_t count = 0;
  int64_t w = 0;
  // With a limit of 130, words 0 and 1 are counted whole and word 2 adds only its low 2 bits.
  for (; (w + 1) * kWordBits <= limit; ++w) count += static_cast<uint32_t>(std::popcount(WordAt(bitmap, size, w)));
  if (w * kWordBits < limit)
    count += static_cast<uint32_t>(std::popcount(WordAt(bitmap, size, w) & LowBits(limit - w * kWordBits)));
  return count;
}
