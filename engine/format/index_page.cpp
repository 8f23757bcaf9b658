#include "engine/format/index_page.h"

#include <cstring>

#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"

bool EncodeIndexPage(const PageFormat& format, const IndexPageHead& head, const uint8_t* entries, uint8_t* image) {
  const int k = format.keyLength;
  const bool compressed = IsLeafPageType(head.type) && format.leafCompression;
  if (compressed && head.bytesUsed > kPageEntryBytes) return false;
  if (!compressed && head.count > PageCapacity(format, head.type)) return false;
  image[0] = head.type;
  le::PutU16(image + 1, static_cast<uint16_t>(head.count));
  le::PutU32(image + 3, head.prev);
  le::PutU32(image + 7, head.next);
  le::PutU16(image + 11, static_cast<uint16_t>(compressed ? head.bytesUsed : 0));
  uint8_t* out = image + kPageHeaderSize;
  if (!compressed) {
    // Decoded entries have their disk form.
    const size_t used = static_cast<size_t>(head.count) * static_cast<size_t>(DecodedEntrySize(format, head.type));
    if (used > 0) std::memcpy(out, entries, used);
    out += used;
  } else {
    // Decoded entries are K + 6 bytes, the prefix length last.
    const size_t entrySize = static_cast<size_t>(k) + 6;
    const uint8_t* e = entries;
    for (int i = 1; i <= head.count; ++i, e += entrySize) {
      const int prefix = i == 1 ? 0 : le::GetU16(e + k + 4);
      le::PutU16(out, static_cast<uint16_t>(prefix));
      CopyShort(out + 2, e + prefix, static_cast<size_t>(k + 4 - prefix));
      out += 2 + k + 4 - prefix;
    }
  }
  std::memset(out, 0, static_cast<size_t>(image + kIndexPageSize - out));  // the unused rest
  return true;
}

namespace {

bool AllZero(const uint8_t* bytes, size_t length) {
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, 8);
    if (w != 0) return false;
  }
  for (; i < length; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

// The entries of a compressed leaf from the image at in, decoded into e;
// returns where they end, or nullptr when they do not fit. total receives
// their encoded size. kCheck: the record numbers are not 0, the keys strictly
// in order and each prefix as long as it can be (else canonical turns false);
// without it the image is known to be written from a page and only the
// bounds are checked. The first entry's prefix is stored as 0 and not used.
template <bool kCheck>
const uint8_t* DecodeCompressedEntries(int k, bool descending, int count, const uint8_t* in, const uint8_t* end,
                                       uint8_t* e, int& total, bool& canonical) {
  if (count == 0) {
    total = 0;
    return in;
  }
  const size_t entrySize = static_cast<size_t>(k) + 6;
  // Up to 8 shared bytes are copied as one word (the entries hold at least
  // 8 bytes when wide enough); the entry's own bytes then overwrite the rest.
  const bool wordPrefix = entrySize >= 8;
  if (end - in < 2 + k + 4) return nullptr;
  bool canon = le::GetU16(in) == 0;
  CopyShort(e, in + 2, static_cast<size_t>(k) + 4);
  in += 2 + k + 4;
  if (kCheck && le::GetU32(e + k) == 0) return nullptr;  // no record 0
  le::PutU16(e + k + 4, 0);
  int sum = k + 6;
  for (int i = 2; i <= count; ++i) {
    e += entrySize;
    if (end - in < 2) return nullptr;
    const int prefix = le::GetU16(in);
    if (prefix > k) return nullptr;
    const int n = k + 4 - prefix;
    if (end - in < 2 + n) return nullptr;
    const uint8_t* p = e - entrySize;  // the entry before
    if (!wordPrefix) {
      CopyShort(e, p, static_cast<size_t>(prefix));
    } else {
      std::memcpy(e, p, 8);
      if (prefix > 8) CopyShort(e + 8, p + 8, static_cast<size_t>(prefix - 8));
    }
    CopyShort(e + prefix, in + 2, static_cast<size_t>(n));
    in += 2 + n;
    int shared = prefix;
    if constexpr (kCheck) {
      if (le::GetU32(e + k) == 0) return nullptr;
      // The stored prefix is equal by construction; the search goes on from
      // there. Keys strictly in order: the first differing byte decides.
      shared = prefix + static_cast<int>(CommonPrefix(p + prefix, e + prefix, static_cast<size_t>(k - prefix)));
      if (shared == k || (p[shared] < e[shared]) == descending) return nullptr;
      canon = canon && shared == prefix;
    }
    le::PutU16(e + k + 4, static_cast<uint16_t>(shared));
    sum += 2 + n - (shared - prefix);  // k - shared + 6
  }
  total = sum;
  canonical = canonical && canon;
  return in;
}

}  // namespace

DecodedIndexPage DecodeIndexPage(const PageFormat& format, const uint8_t* image, uint32_t endOffset,
                                 PageChecks checks, IndexPageHead& head, PageBytes& entries) {
  const bool checkOrder = checks.order;
  const bool checkEncoding = checks.encoding;
  auto validLink = [endOffset](uint32_t offset) {
    return offset == 0 || (offset % kIndexPageSize == 0 && offset >= kIndexPageSize && offset < endOffset);
  };
  const uint8_t type = image[0];
  if (type > kLeafRoot) return {};
  const int count = le::GetU16(image + 1);
  const uint32_t prev = le::GetU32(image + 3);
  const uint32_t next = le::GetU32(image + 7);
  const int stored = le::GetU16(image + 11);
  if (!validLink(prev) || !validLink(next)) return {};
  const int k = format.keyLength;
  if (k == 0) return {};
  const bool leaf = IsLeafPageType(type);
  const bool compressed = leaf && format.leafCompression;
  if (!compressed && count > PageCapacity(format, type)) return {};
  if (compressed && count > kPageEntryBytes / 6) return {};
  // Decoded in place, every byte written.
  const size_t entrySize = static_cast<size_t>(DecodedEntrySize(format, type));
  entries.ResizeUnset(static_cast<size_t>(count) * entrySize);
  const uint8_t* in = image + kPageHeaderSize;
  const uint8_t* end = image + kIndexPageSize;
  const bool descending = format.descending;
  bool canonical = true;  // so far, the image is what EncodeIndexPage writes
  uint32_t sum = 0;
  int bytesUsed = 0;
  if (!compressed) {
    // Decoded entries have their disk form (the count is within capacity, so
    // they lie inside the image).
    const size_t bytes = static_cast<size_t>(count) * entrySize;
    if (count > 0) std::memcpy(entries.data(), in, bytes);
    // Keys strictly in order. Keys of 4 to 8 bytes compare as one
    // big-endian word (an entry holds the key and at least 4 bytes more, so
    // reading 8 bytes stays inside it).
    const uint8_t* base = entries.data();
    if (!checkOrder) {
      // Known to be in order.
    } else if (k >= 4 && k <= 8 && count > 0) {
      // Flipping every bit turns a descending order into an ascending one.
      const int unused = (8 - k) * 8;
      const uint64_t flip = descending ? ~uint64_t{0} : 0;
      auto word = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, base + at, 8);
        return (__builtin_bswap64(w) >> unused) ^ flip;
      };
      uint64_t before = word(0);
      bool disordered = false;
      for (size_t at = entrySize; at < bytes; at += entrySize) {
        const uint64_t now = word(at);
        disordered |= now <= before;
        before = now;
      }
      if (disordered) return {};
    } else {
      for (size_t at = entrySize; at < bytes; at += entrySize)
        if (CompareBytes(base + at - entrySize, base + at, static_cast<uint16_t>(k), descending ? 1 : 0) >= 0)
          return {};
    }
    if (!leaf) {
      for (size_t at = 0; at < bytes; at += entrySize) {
        const uint32_t child = le::GetU32(base + at + k);
        const uint32_t keys = le::GetU32(base + at + k + 4);
        if (child == 0 || !validLink(child) || keys == 0) return {};
        sum += keys;
      }
    } else if (checkOrder) {
      // Records count from 1: a zero entry is not one.
      for (size_t at = 0; at < bytes; at += entrySize)
        if (le::GetU32(base + at + k) == 0) return {};
    }
    in += bytes;
    canonical = stored == 0;
  } else {
    in = checkOrder ? DecodeCompressedEntries<true>(k, descending, count, in, end, entries.data(), bytesUsed, canonical)
                    : DecodeCompressedEntries<false>(k, descending, count, in, end, entries.data(), bytesUsed, canonical);
    if (!in || bytesUsed != stored) return {};
  }
  // Bytes behind the counted entries are zero: anything else there is an
  // entry the count lost. Looked at only where a check uses it: an image
  // known to be written from a page has a zero tail.
  const bool tailZero = (checkOrder || checkEncoding) && AllZero(in, static_cast<size_t>(end - in));
  if (checkOrder && !tailZero) return {};
  head.count = count;
  head.bytesUsed = bytesUsed;
  head.prev = prev;
  head.next = next;
  head.type = type;
  return {true, checkEncoding && canonical && tailZero, sum};
}
