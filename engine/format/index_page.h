// The index page image: the 4096 bytes of one page of an index's B+-tree,
// and the decoded form of its entries.
//
// Image (little-endian):
//   offset  width  field
//        0  u8     page type: 0 internal root, 1 internal, 2 leaf, 3 leaf root
//        1  u16    entry count
//        3  u32    previous page at the same level (0: none)
//        7  u32    next page at the same level (0: none); in a released page,
//                  the next page of its index's free list
//       11  u16    bytes used by the entries of a compressed leaf; else 0
//       13  ...    the entries one after another, then zeros to the end:
//                    internal page    key (K) | child page u32 | keys under it u32
//                    leaf             key (K) | record number u32
//                    compressed leaf  P u16 | key bytes P..K-1 | record number u32
//                  P: the leading bytes the key shares with the key before
//                  it, as many as there are (0 in the first entry)
//
// Decoded, the entries of a page all have one size, entry i (from 1) at
// (i - 1) x size: the key and the u32 value (child page or record number),
// then on an internal page the u32 subtree key count (K + 8, as on disk), on
// a compressed leaf the u16 prefix length P (K + 6), on other leaves nothing
// (K + 4, as on disk).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/format/page_bytes.h"

inline constexpr int kIndexPageSize = 4096;
inline constexpr int kPageHeaderSize = 13;
inline constexpr int kPageEntryBytes = 4083;  // room for entries on disk

enum : uint8_t { kInternalRoot = 0, kInternalPage = 1, kLeafPage = 2, kLeafRoot = 3 };

// Key length and flags of the index a page belongs to.
struct PageFormat {
  uint16_t keyLength = 0;
  bool descending = false;
  bool leafCompression = false;
};

inline bool IsLeafPageType(uint8_t type) { return type == kLeafPage || type == kLeafRoot; }

// Bytes of one decoded entry of a page of type.
inline int DecodedEntrySize(const PageFormat& format, uint8_t type) {
  return format.keyLength + (!IsLeafPageType(type) ? 8 : format.leafCompression ? 6 : 4);
}

// Entries a page of type holds; 0 for a compressed leaf, which its encoded
// bytes bound instead (kPageEntryBytes).
inline int PageCapacity(const PageFormat& format, uint8_t type) {
  if (!IsLeafPageType(type)) return kPageEntryBytes / (format.keyLength + 8);
  if (format.leafCompression) return 0;
  return kPageEntryBytes / (format.keyLength + 4);
}

// The page head (bytes 0 to 12), decoded.
struct IndexPageHead {
  int count = 0;
  int bytesUsed = 0;  // compressed leaves; written as 0 for every other page
  uint32_t prev = 0;
  uint32_t next = 0;
  uint8_t type = kInternalRoot;
};

// Writes the image of a page: head and its head.count decoded entries, the
// unused rest zero. False, nothing written, when they do not fit: more
// entries than the capacity, or a compressed leaf's bytes used above 4083.
[[nodiscard]] bool EncodeIndexPage(const PageFormat& format, const IndexPageHead& head, const uint8_t* entries,
                                   uint8_t* image);

// The checks a decode makes. order: the entries' contents (keys strictly in
// order, no record 0, each prefix within the key) and the bytes behind them;
// off for an image known to be written from a page. encoding: whether the
// page encodes back to the image (DecodedIndexPage::encodesAsLoaded). With
// both off the unused bytes are not looked at.
struct PageChecks {
  bool order = true;
  bool encoding = true;
};

// What a decode found beside the head and the entries.
struct DecodedIndexPage {
  bool ok = false;  // a well-formed page of the format
  // Encoding the page gives back exactly the image read (every unused byte
  // zero, every prefix as long as it can be); known only with checks.encoding.
  bool encodesAsLoaded = false;
  uint32_t countSum = 0;  // the subtree counts' sum (internal pages, else 0)
};

// Decodes image into head and entries (resized to the entries' decoded
// size). Not ok when it is not a well-formed page of format: bad type, count
// beyond capacity, a prefix beyond the key, entries beyond the page, keys out
// of order, a leaf entry for record 0, a non-zero byte behind the counted
// entries, bytes used other than the entries', or a link or child that is
// not a page boundary below endOffset (the checks of the entries' contents
// and of the bytes behind them only with checks.order); entries are then
// left undefined and head as it was.
[[nodiscard]] DecodedIndexPage DecodeIndexPage(const PageFormat& format, const uint8_t* image, uint32_t endOffset,
                                               PageChecks checks, IndexPageHead& head, PageBytes& entries);
