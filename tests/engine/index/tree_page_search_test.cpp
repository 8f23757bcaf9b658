// Page searches and subtree sums against a plain reference: keys of every
// width (word-wise heads, byte-wise tails), partial lengths, descending
// order, and sums kept across count changes and entry moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "engine/format/key_encoding.h"
#include "engine/index/tree_page.h"

namespace {

using Key = std::vector<uint8_t>;

// Compares only the first n bytes, so with n = 2 the keys {0, 85, 170} and {0, 85, 255} count as
// equal. Descending order is the same result with its sign turned.
int Cmp(const Key& a, const Key& b, int n, bool descending) {
  const int r = CompareKeyBytes(a.data(), b.data(), static_cast<size_t>(n));
  return descending ? -r : r;
}

// Distinct sorted keys drawn from a small alphabet, so that many share
// prefixes and differ past the eighth byte.
std::vector<Key> SortedKeys(std::mt19937& rng, int length, int count, bool descending) {
  std::vector<Key> keys;
  std::uniform_int_distribution<int> byte(0, 3);
  while (static_cast<int>(keys.size()) < count) {
    Key k(static_cast<size_t>(length));
    // Bytes are 0, 85, 170 or 255, so half of them have the top bit set and a signed byte
    // comparison would sort them wrongly.
    for (auto& b : k) b = static_cast<uint8_t>(byte(rng) * 85);
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return Cmp(a, b, length, descending) < 0; });
  // Unique drops only adjacent duplicates, so the sort must come first. The result can be shorter
  // than count: two-byte keys have just 16 distinct values.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// No search is made here: keys go in one after another from the front, so they must already be in
// the page's order.
TPage Fill(const PageFormat& format, uint8_t type, const std::vector<Key>& keys) {
  TPage page(format, 4096);
  page.SetPageType(type);
  page.SetCursor(0);
  for (const Key& k : keys) page.InsertKeyAfterCursor(k.data());
  return page;
}

struct Width {
  uint16_t length;
  bool descending;
  bool compression;
};

TEST(IndexPageSearch, BoundsMatchAReferenceForEveryWidth) {
  const Width widths[] = {{2, false, false}, {3, true, false}, {4, false, false}, {4, true, false},
                          {6, false, true},  {8, true, false}, {12, false, true}, {40, true, true},
                          {40, false, false}};
  std::mt19937 rng(7);
  for (const Width& w : widths) {
    SCOPED_TRACE(testing::Message() << "key " << w.length << (w.descending ? " desc" : " asc"));
    const PageFormat format{w.length, w.descending, w.compression};
    const std::vector<Key> keys = SortedKeys(rng, w.length, 60, w.descending);
    TPage page = Fill(format, kLeafRoot, keys);
    ASSERT_EQ(page.Count(), static_cast<int>(keys.size()));
    for (int probe = 0; probe < 200; ++probe) {
      // Every third probe is a key on the page; the others are random and may be present or
      // absent.
      Key key = probe % 3 == 0 ? keys[static_cast<size_t>(probe) % keys.size()]
                               : SortedKeys(rng, w.length, 1, w.descending)[0];
      // Every fourth probe compares a random prefix, from zero bytes up to the full width.
      const int n = probe % 4 == 1 ? static_cast<int>(rng() % (w.length + 1u)) : w.length;
      int notAbove = 0, below = 0;  // reference: entries <= key, entries < key
      for (const Key& k : keys) {
        notAbove += Cmp(k, key, n, w.descending) <= 0;
        below += Cmp(k, key, n, w.descending) < 0;
      }
      // These two searches take no length, so they are checked with whole keys only.
      if (n == w.length) {
        page.FindInsertPosition(key.data());
        EXPECT_EQ(page.Cursor(), notAbove);
        int32_t ordinal = 0;
        page.SeekAtOrAfter(ordinal, key.data());
        // Positions count from 1. A key above all 60 entries has below = 60, and the cursor stops
        // at 60, not 61.
        EXPECT_EQ(page.Cursor(), std::min(below + 1, page.Count()));
      }
      const bool found = page.FindPartial(key.data(), n);
      // The last entry not above the key, or entry 1 when every entry is above it, where
      // FindInsertPosition would give 0.
      EXPECT_EQ(page.Cursor(), std::max(notAbove, 1));
      EXPECT_EQ(found, notAbove >= 1 && Cmp(keys[static_cast<size_t>(notAbove - 1)], key, n, w.descending) == 0);
    }
  }
}

TEST(IndexPageSearch, SubtreeSumsFollowEveryChange) {
  const PageFormat format{4, false, false};
  std::mt19937 rng(11);
  std::vector<Key> keys = SortedKeys(rng, 4, 120, false);
  TPage page = Fill(format, kInternalRoot, keys);
  std::vector<uint32_t> counts(keys.size());
  for (size_t i = 0; i < counts.size(); ++i) {
    counts[i] = 1 + rng() % 1000;
    page.SetKeyCountAt(static_cast<int>(i) + 1, counts[i]);
  }
  // Seeks each key in turn, which needs distinct keys in order. Counts 5, 7, 9 must give ordinals
  // 0, 5, 12.
  auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(page.Count(), static_cast<int>(counts.size()));
    uint32_t total = 0;
    for (uint32_t c : counts) total += c;
    EXPECT_EQ(page.TotalKeyCount(), total);
    // The ordinal of each child's first key: the counts before it.
    uint32_t before = 0;
    for (int i = 1; i <= page.Count(); ++i) {
      int32_t ordinal = 0;
      page.SeekAtOrBefore(ordinal, page.KeyAt(i));
      EXPECT_EQ(page.Cursor(), i);
      EXPECT_EQ(static_cast<uint32_t>(ordinal), before);
      before += counts[static_cast<size_t>(i) - 1];
    }
  };
  check("set");
  // Page positions start at 1 and the vector at 0, hence 5 against counts[4].
  page.SetKeyCountAt(5, 7), counts[4] = 7;
  page.RestoreKeyCountAt(100, 9), counts[99] = 9;
  check("changed and restored");
  page.SetCursor(3);
  page.RemoveCurrentEntry();
  counts.erase(counts.begin() + 2);
  check("removed");
  TPage right(format, 8192);
  right.SetPageType(kInternalPage);
  // Entries from 61 on are copied before DropLast removes them from the page.
  right.AppendEntries(page, 61, page.Count() - 60);
  page.DropLast(page.Count() - 60);
  counts.resize(60);
  check("split");
  page.DropFirst(10);
  counts.erase(counts.begin(), counts.begin() + 10);
  check("dropped first");
  // The seeks in check rely on key order, so only the total is compared after this.
  page.PrependEntries(right, 1, 1);  // a key out of order does not matter to the sums
  counts.insert(counts.begin(), right.KeyCountAt(1));
  EXPECT_EQ(page.TotalKeyCount(), std::accumulate(counts.begin(), counts.end(), 0u));
}

}  // namespace
