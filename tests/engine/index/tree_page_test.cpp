// The page codec: entries kept in their disk form survive a round trip, a
// page that does not fit writes nothing, and a read image is refused when its
// keys are out of order (unless the caller knows the image is its own).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/format/le_codec.h"
#include "engine/index/tree_page.h"

namespace {

using Image = std::array<uint8_t, kIndexPageSize>;

// Keys that share all but their last four bytes, which hold i big-endian.
std::string KeyText(int i, int length) {
  std::string key(static_cast<size_t>(length), 'k');
  for (int b = 0; b < 4; ++b) key[static_cast<size_t>(length - 1 - b)] = static_cast<char>((i >> (8 * b)) & 0xFF);
  return key;
}

// A page of count ascending keys, values i.
TPage MakePage(const PageFormat& format, uint8_t type, int count) {
  TPage page(format, 4096);
  page.SetPageType(type);
  page.SetCursor(0);
  for (int i = 1; i <= count; ++i) {
    const std::string key = KeyText(i, format.keyLength);
    page.InsertKeyAfterCursor(reinterpret_cast<const uint8_t*>(key.data()));
    page.SetValueAt(i, static_cast<uint32_t>(i) * 4096);
    page.SetKeyCountAt(i, static_cast<uint32_t>(i));
  }
  return page;
}

struct Case {
  const char* name;
  PageFormat format;
  uint8_t type;
  int count;
};

TEST(IndexPageCodec, RoundTripsAndEncodesAsLoaded) {
  const Case cases[] = {
      {"uncompressed leaf, word keys", {5, false, false}, kLeafPage, 200},
      {"uncompressed leaf, long keys", {20, false, false}, kLeafPage, 100},
      {"descending leaf", {5, true, false}, kLeafRoot, 50},
      {"compressed leaf", {20, false, true}, kLeafPage, 120},
      {"internal page", {9, false, false}, kInternalPage, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageFormat format = c.format;
    TPage page(format, 4096);
    page.SetPageType(c.type);
    page.SetCursor(0);
    for (int n = 1; n <= c.count; ++n) {
      // Descending pages hold their keys from high to low.
      const int i = format.descending ? c.count + 1 - n : n;
      const std::string key = KeyText(i, format.keyLength);
      page.InsertKeyAfterCursor(reinterpret_cast<const uint8_t*>(key.data()));
      page.SetValueAt(n, static_cast<uint32_t>(n) * 4096);
      page.SetKeyCountAt(n, static_cast<uint32_t>(n));
    }
    Image image{};
    ASSERT_TRUE(page.SaveToDiskImage(image.data()));
    TPage loaded(format, 4096);
    ASSERT_TRUE(loaded.LoadFromDiskImage(image.data(), 1u << 30));
    EXPECT_TRUE(loaded.EncodesAsLoaded());
    ASSERT_EQ(loaded.Count(), c.count);
    for (int n = 1; n <= c.count; ++n) {
      ASSERT_EQ(std::memcmp(loaded.KeyAt(n), page.KeyAt(n), format.keyLength), 0) << n;
      ASSERT_EQ(loaded.ValueAt(n), page.ValueAt(n)) << n;
      ASSERT_EQ(loaded.KeyCountAt(n), page.KeyCountAt(n)) << n;
    }
    Image again{};
    ASSERT_TRUE(loaded.SaveToDiskImage(again.data()));
    EXPECT_EQ(again, image);
    // A stray byte in the unused space is an entry the count lost: refused,
    // unless the image is known to be written from a page.
    if (c.count * (format.keyLength + 8) < kPageEntryBytes - 1) {
      image[kIndexPageSize - 1] = 0x5A;
      TPage stray(format, 4096);
      EXPECT_FALSE(stray.LoadFromDiskImage(image.data(), 1u << 30));
      ASSERT_TRUE(stray.LoadFromDiskImage(image.data(), 1u << 30, false));
      EXPECT_FALSE(stray.EncodesAsLoaded());
    }
  }
}

// The bytes a page encodes to, drawn out by hand: header, then each entry
// (a compressed leaf's entry: its shared prefix length, the key's own bytes
// and the record number; an internal entry: key, child, subtree count).
TEST(IndexPageCodec, EncodesTheExactBytesOfTheFileLayout) {
  struct Entry {
    const char* key;
    uint32_t value, count;
  };
  struct Layout {
    const char* name;
    PageFormat format;
    uint8_t type;
    uint32_t prev, next;
    std::vector<Entry> entries;
    std::vector<uint8_t> bytes;  // from offset 0; the rest of the page is zero
  };
  const Layout layouts[] = {
      {"compressed leaf",
       {6, false, true},
       kLeafPage,
       4096,
       8192,
       {{"abcdef", 1, 0}, {"abcxyz", 2, 0}, {"abd000", 3, 0}},
       {2, 3, 0, 0, 0x10, 0, 0, 0, 0x20, 0, 0, 31, 0,  // type, count, links, bytes used
        0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 1, 0, 0, 0,  // prefix 0
        3, 0, 'x', 'y', 'z', 2, 0, 0, 0,                 // prefix 3
        2, 0, 'd', '0', '0', '0', 3, 0, 0, 0}},          // prefix 2
      {"internal page",
       {4, false, false},
       kInternalRoot,
       0,
       0,
       {{"\x00\x00\x00\x05", 0x3000, 7}, {"\x00\x00\x00\x09", 0x4000, 2}},
       {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 5, 0, 0x30, 0, 0, 7, 0, 0, 0,
        0, 0, 0, 9, 0, 0x40, 0, 0, 2, 0, 0, 0}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    TPage page(l.format, 4096);
    page.SetPageType(l.type);
    page.SetPrevPage(l.prev);
    page.SetNextPage(l.next);
    page.SetCursor(0);
    for (const Entry& e : l.entries)
      page.InsertEntryAfterCursor(reinterpret_cast<const uint8_t*>(e.key), e.value, e.count);
    Image expected{};
    std::copy(l.bytes.begin(), l.bytes.end(), expected.begin());
    Image image;
    image.fill(0xEE);
    ASSERT_TRUE(page.SaveToDiskImage(image.data()));
    EXPECT_EQ(image, expected);
    // Read back and written again: the same bytes.
    TPage loaded(l.format, 4096);
    ASSERT_TRUE(loaded.LoadFromDiskImage(expected.data(), 1u << 20));
    EXPECT_TRUE(loaded.EncodesAsLoaded());
    Image again{};
    ASSERT_TRUE(loaded.SaveToDiskImage(again.data()));
    EXPECT_EQ(again, expected);
  }
}

TEST(IndexPageCodec, PageOverItsRoomWritesNothing) {
  PageFormat format{20, false, false};
  TPage page = MakePage(format, kLeafPage, 4083 / 24 + 1);  // one entry over capacity
  ASSERT_TRUE(page.Overflows());
  Image image;
  image.fill(0xEE);
  EXPECT_FALSE(page.SaveToDiskImage(image.data()));
  for (uint8_t b : image) ASSERT_EQ(b, 0xEE);
}

TEST(IndexPageCodec, KeysOutOfOrderAreRefusedUnlessKnown) {
  for (const PageFormat& format : {PageFormat{5, false, false}, PageFormat{20, false, false},
                                   PageFormat{20, false, true}}) {
    SCOPED_TRACE(std::to_string(format.keyLength) + (format.leafCompression ? " compressed" : ""));
    // An ascending page whose keys were put in from high to low.
    TPage backwards(format, 4096);
    backwards.SetPageType(kLeafPage);
    for (int i = 30; i >= 1; --i) {
      const std::string key = KeyText(i, format.keyLength);
      backwards.SetCursor(backwards.Count());
      backwards.InsertKeyAfterCursor(reinterpret_cast<const uint8_t*>(key.data()));
    }
    Image image{};
    ASSERT_TRUE(backwards.SaveToDiskImage(image.data()));
    TPage loaded(format, 4096);
    EXPECT_FALSE(loaded.LoadFromDiskImage(image.data(), 1u << 30));
    if (!format.leafCompression) {
      // A sole writer's own image is not checked again.
      TPage known(format, 4096);
      EXPECT_TRUE(known.LoadFromDiskImage(image.data(), 1u << 30, false));
    }
  }
}

}  // namespace
