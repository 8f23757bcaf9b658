// Record bitmaps: sets of physical record numbers, one bit per record.
//
// Record n (from 1) is bit (n - 1) mod 8 of byte (n - 1) div 8, bit 0 the
// least significant. A bitmap for a table of N physical records has
// N div 8 + 1 bytes. Every operation ignores record numbers below 1 or beyond
// the bitmap, and every walk stops at a given highest record number, so bits
// past the last record (set by BitmapNot or BitmapSetAll) never show. Walks
// and counts go a machine word (64 records) at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of a bitmap for physicalCount records.
int32_t BitmapSizeFor(uint32_t physicalCount);

// Dest[i] op= Source[i] for each of size bytes. Source and Dest may be equal.
void BitmapAnd(const uint8_t* source, uint8_t* dest, int32_t size);
void BitmapOr(const uint8_t* source, uint8_t* dest, int32_t size);
void BitmapNot(const uint8_t* source, uint8_t* dest, int32_t size);
void BitmapSetAll(uint8_t* bitmap, int32_t size);
void BitmapClearAll(uint8_t* bitmap, int32_t size);

void SetRecordBit(uint32_t recordNumber, uint8_t* bitmap, int32_t size);
void ClearRecordBit(uint32_t recordNumber, uint8_t* bitmap, int32_t size);
bool TestRecordBit(uint32_t recordNumber, const uint8_t* bitmap, int32_t size);

// First set bit after recordNumber (0 starts at record 1) that is not above
// highestRecord; on true recordNumber holds it, on false it is unchanged.
bool FindNextRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber,
                    uint32_t highestRecord);
// Last set bit before recordNumber, within the bitmap; false from record 1.
bool FindPriorRecord(const uint8_t* bitmap, int32_t size, uint32_t& recordNumber);
// The run of set bits from recordNumber on (up, not above highestRecord) or
// down, at most most of them: how many consecutive records starting with
// recordNumber are in the set.
uint32_t CountRunForward(const uint8_t* bitmap, int32_t size, uint32_t recordNumber, uint32_t most,
                         uint32_t highestRecord);
uint32_t CountRunBackward(const uint8_t* bitmap, int32_t size, uint32_t recordNumber, uint32_t most);
// Set bits of records 1 to highestRecord.
uint32_t CountRecords(const uint8_t* bitmap, int32_t size, uint32_t highestRecord);

// An owned bitmap; empty (no bitmap) until Allocate.
class RecordBitmap {
 public:
  void Allocate(int32_t size) { bits_.assign(static_cast<size_t>(size), 0); }
  // Grows or cuts to size bytes, new ones set to fill; the room grows
  // geometrically, so a bitmap grown a byte at a time costs no copy per byte.
  void Resize(int32_t size, uint8_t fill) { bits_.resize(static_cast<size_t>(size), fill); }
  void Free() { bits_.clear(); bits_.shrink_to_fit(); }
  bool Exists() const { return !bits_.empty(); }
  int32_t Size() const { return static_cast<int32_t>(bits_.size()); }
  uint8_t* Data() { return bits_.data(); }
  const uint8_t* Data() const { return bits_.data(); }

 private:
  std::vector<uint8_t> bits_;
};
