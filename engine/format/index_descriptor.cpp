/*
 * Converts the index file's 4096-byte header between its structs and bytes, field by field at
 * fixed offsets. The header codec runs the descriptor codec on its slots, and each encoder zeroes
 * its image first, so bytes that no field covers come out as zero. Decoding rejects nothing, so a
 * header from disk is decoded first and then passed, with its raw image, to
 * ValidateIndexFileHeader before its values are relied on.
 */
#include "engine/format/index_descriptor.h"

#include <cstring>

#include "engine/format/le_codec.h"

namespace {

constexpr int kNameAt = 0;
// The name takes a length byte and 30 characters, bytes 0 to 30.
constexpr int kKeyLengthAt = 31;
constexpr int kDescendingAt = 33;
constexpr int kCaseInsensitiveAt = 34;
constexpr int kUniqueAt = 35;
constexpr int kCompressionAt = 36;
constexpr int kFieldCountAt = 37;
constexpr int kFieldDescendingAt = 38;
constexpr int kFieldNumbersAt = 54;
constexpr int kRootAt = 86;
constexpr int kFreeHeadAt = 90;

constexpr int kCounterAt = 0;
constexpr int kVersionAt = 8;
constexpr int kEndOffsetAt = 9;
constexpr int kIndexCountAt = 13;
constexpr int kSlotsAt = 14;
// The slots end exactly here: 14 + 33 * 120 = 3974.
constexpr int kRecordCountAt = 3974;

}  // namespace

void EncodeIndexDescriptor(const IndexDescriptor& d, uint8_t* image) {
  std::memset(image, 0, kIndexDescriptorSize);
  le::PutText(image + kNameAt, kIndexNameMax, d.name);
  le::PutU16(image + kKeyLengthAt, d.keyLength);
  image[kDescendingAt] = d.descending;
  image[kCaseInsensitiveAt] = d.caseInsensitive;
  image[kUniqueAt] = d.unique;
  image[kCompressionAt] = d.leafCompression;
  image[kFieldCountAt] = d.fieldCount;
  // All 16 entries are written whatever fieldCount says, so decoding gives back an equal
  // descriptor.
  for (int i = 0; i < kMaxIndexKeyFields; ++i) {
    image[kFieldDescendingAt + i] = d.fieldDescending[i];
    le::PutU16(image + kFieldNumbersAt + 2 * i, d.fieldNumbers[i]);
  }
  le::PutU32(image + kRootAt, d.rootPage);
  le::PutU32(image + kFreeHeadAt, d.freePageHead);
}

void DecodeIndexDescriptor(const uint8_t* image, IndexDescriptor& d) {
  d.name = le::GetText(image + kNameAt, kIndexNameMax);
  d.keyLength = le::GetU16(image + kKeyLengthAt);
  d.descending = image[kDescendingAt];
  d.caseInsensitive = image[kCaseInsensitiveAt];
  d.unique = image[kUniqueAt];
  d.leafCompression = image[kCompressionAt];
  d.fieldCount = image[kFieldCountAt];
  for (int i = 0; i < kMaxIndexKeyFields; ++i) {
    d.fieldDescending[i] = image[kFieldDescendingAt + i];
    d.fieldNumbers[i] = le::GetU16(image + kFieldNumbersAt + 2 * i);
  }
  d.rootPage = le::GetU32(image + kRootAt);
  d.freePageHead = le::GetU32(image + kFreeHeadAt);
}

void EncodeIndexFileHeader(const IndexFileHeader& h, uint8_t* image) {
  std::memset(image, 0, kIndexHeaderSize);
  le::PutU32(image + kCounterAt, h.changeCounter);
  image[kVersionAt] = h.version;
  le::PutU32(image + kEndOffsetAt, h.endOffset);
  image[kIndexCountAt] = h.indexCount;
  // An unused slot's bytes are the zeros already there.
  static const IndexDescriptor blank{};
  for (int s = 0; s < kIndexSlotCount; ++s)
    if (!(h.slots[s] == blank)) EncodeIndexDescriptor(h.slots[s], image + kSlotsAt + kIndexDescriptorSize * s);
  le::PutU32(image + kRecordCountAt, h.recordCount);
}

void DecodeIndexFileHeader(const uint8_t* image, IndexFileHeader& h) {
  h.changeCounter = le::GetU32(image + kCounterAt);
  h.version = image[kVersionAt];
  h.endOffset = le::GetU32(image + kEndOffsetAt);
  h.indexCount = image[kIndexCountAt];
  // Slots beyond indexCount are decoded too; a zero image yields a descriptor equal to a default
  // one.
  for (int s = 0; s < kIndexSlotCount; ++s)
    DecodeIndexDescriptor(image + kSlotsAt + kIndexDescriptorSize * s, h.slots[s]);
  h.recordCount = le::GetU32(image + kRecordCountAt);
}

void SetUpDeletedSlot(IndexDescriptor& slot) {
  slot = IndexDescriptor{};  // no key fields, whatever a damaged header said
  slot.name = kDeletedIndexName;
  slot.keyLength = kDeletedKeyLength;
  slot.descending = 0;
  slot.unique = 0;
  slot.leafCompression = 0;
  slot.rootPage = 0;
  slot.freePageHead = 0;
}

[[nodiscard]] EngineErrorCode ValidateIndexFileHeader(const uint8_t* image, const IndexFileHeader& h) {
  if (h.version != kIndexFileVersion) return ec::WrongVersion;
  if (h.indexCount > kMaxSecondaryIndexes) return ec::IndexPagesCorrupt;
  // Tested before the slots, whose page offsets are checked against it. The minimum, 4096, is a
  // file holding just the header.
  if (h.endOffset < 4096 || h.endOffset % 4096 != 0 || h.endOffset > 0x7FFF0000u)
    return ec::IndexPagesCorrupt;
  for (int s = 0; s < kIndexSlotCount; ++s) {
    const IndexDescriptor& d = h.slots[s];
    // Slot 0 counts even when there are no secondary indexes: with indexCount 2, slots 0, 1, 2 and
    // 31 are checked and the others may hold anything.
    bool used = s <= h.indexCount || s == kDeletedSlot;
    if (!used) continue;
    // The length byte comes from the raw image because decoding has already cut the name to 30
    // characters, which would hide a bad length.
    if (image[kSlotsAt + kIndexDescriptorSize * s] > kIndexNameMax) return ec::IndexPagesCorrupt;
    if (d.keyLength > kMaxStoredKeyLength || d.fieldCount > kMaxIndexKeyFields)
      return ec::IndexPagesCorrupt;
    // With an endOffset of 12288, the offsets 0, 4096 and 8192 pass, while 12288 itself fails.
    if (!IsPageOffsetOrZero(d.rootPage, h.endOffset) ||
        !IsPageOffsetOrZero(d.freePageHead, h.endOffset))
      return ec::IndexPagesCorrupt;
    // A tree needs keys to compare.
    if (d.keyLength == 0 && (d.rootPage != 0 || d.freePageHead != 0)) return ec::IndexPagesCorrupt;
  }
  // An all-zero slot 31 passes the loop but fails here, since its key length must be 5 even
  // without a root page.
  if (h.slots[kDeletedSlot].keyLength != kDeletedKeyLength) return ec::IndexPagesCorrupt;
  return ec::None;
}
