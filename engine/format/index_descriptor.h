// The index file's header and its IndexDescriptor slots, with their
// little-endian codecs.
//
// Header, 4096 bytes at offset 0: change counter (u32 at 0), version (u8 at 8,
// always 3), end offset (u32 at 9), number of secondary indexes (u8 at 13),
// 33 descriptors of 120 bytes from 14, record count (u32 at 3974); every other
// byte is zero. Slot 0 is the primary index, 1..30 the secondary indexes, 31
// "Sys Deleted", 32 never used.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/engine_error_code.h"

inline constexpr int kIndexDescriptorSize = 120;
inline constexpr int kIndexHeaderSize = 4096;
inline constexpr int kIndexSlotCount = 33;
inline constexpr int kMaxSecondaryIndexes = 30;
inline constexpr int kDeletedSlot = 31;
inline constexpr int kMaxIndexKeyFields = 16;
inline constexpr int kIndexNameMax = 30;
inline constexpr uint8_t kIndexFileVersion = 3;
inline constexpr uint16_t kMaxStoredKeyLength = 1038;  // largest key length a file may name
inline constexpr uint16_t kDeletedKeyLength = 5;
inline constexpr char kDeletedIndexName[] = "Sys Deleted";

struct IndexDescriptor {
  std::string name;  // at most 30 characters
  uint16_t keyLength = 0;
  uint8_t descending = 0;
  uint8_t caseInsensitive = 0;
  uint8_t unique = 0;
  uint8_t leafCompression = 0;
  uint8_t fieldCount = 0;
  std::array<uint8_t, kMaxIndexKeyFields> fieldDescending{};
  std::array<uint16_t, kMaxIndexKeyFields> fieldNumbers{};
  uint32_t rootPage = 0;
  uint32_t freePageHead = 0;

  bool operator==(const IndexDescriptor&) const = default;
};

struct IndexFileHeader {
  uint32_t changeCounter = 0;
  uint8_t version = kIndexFileVersion;
  uint32_t endOffset = 4096;
  uint8_t indexCount = 0;  // secondary indexes
  std::array<IndexDescriptor, kIndexSlotCount> slots{};
  uint32_t recordCount = 0;

  bool operator==(const IndexFileHeader&) const = default;
};

// Writes the 120-byte image; a longer name is cut to 30 characters.
void EncodeIndexDescriptor(const IndexDescriptor& descriptor, uint8_t* image);
// Reads a 120-byte image; a name length above 30 is read as 30.
void DecodeIndexDescriptor(const uint8_t* image, IndexDescriptor& descriptor);

void EncodeIndexFileHeader(const IndexFileHeader& header, uint8_t* image);
void DecodeIndexFileHeader(const uint8_t* image, IndexFileHeader& header);

// Slot 31 as a new or emptied file has it.
void SetUpDeletedSlot(IndexDescriptor& slot);

// Checks a header read from disk: 0 when it can be used, 12035 for another
// version, 8965 for a count, key length, field count, offset or name that no
// written file holds. image is the raw header (for the stored name lengths).
[[nodiscard]] EngineErrorCode ValidateIndexFileHeader(const uint8_t* image, const IndexFileHeader& header);

// True for 0 or a page boundary at or above 4096 and below endOffset.
inline bool IsPageOffsetOrZero(uint32_t offset, uint32_t endOffset) {
  return offset == 0 || (offset % 4096 == 0 && offset >= 4096 && offset < endOffset);
}
