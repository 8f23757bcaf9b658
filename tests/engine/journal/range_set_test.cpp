// The journal's range sets: joined where they touch, apart elsewhere, and
// the same as a byte map of the file after thousands of scattered adds that
// split and join chunks.
#include "engine/journal/range_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Range = RangeSet::Range;
using Ranges = std::vector<Range>;

// ForEach's order is kept, so comparing the result with a literal list checks the order of the
// ranges as well as their bounds.
Ranges All(const RangeSet& set) {
  Ranges all;
  set.ForEach([&](int64_t from, int64_t to) { all.push_back({from, to}); });
  return all;
}

TEST(RangeSet, JoinsRangesThatTouchOrOverlapAndKeepsTheOthersApart) {
  struct Case {
    Ranges adds;
    Ranges expected;
  };
  // Ranges are half-open, so [10, 20) and [20, 30) share no byte but still join. In the third case
  // the last add, [15, 35), overlaps both earlier ranges and bridges the gap between them, giving
  // [10, 40).
  const Case cases[] = {
      {{{10, 20}, {30, 40}}, {{10, 20}, {30, 40}}},
      {{{10, 20}, {20, 30}}, {{10, 30}}},
      {{{30, 40}, {10, 20}, {15, 35}}, {{10, 40}}},
      {{{10, 20}, {30, 40}, {50, 60}, {5, 55}}, {{5, 60}}},
      {{{10, 20}, {12, 18}}, {{10, 20}}},
  };
  for (const Case& c : cases) {
    RangeSet set;
    for (const auto& [from, to] : c.adds) set.Add(from, to);
    EXPECT_EQ(All(set), c.expected);
  }
}

TEST(RangeSet, UncoveredPiecesAreThoseNoRangeHolds) {
  RangeSet set;
  set.Add(10, 20);
  set.Add(30, 40);
  Ranges out;
  set.Uncovered(0, 50, out);
  EXPECT_EQ(out, (Ranges{{0, 10}, {20, 30}, {40, 50}}));
  out.clear();
  set.Uncovered(12, 18, out);
  EXPECT_TRUE(out.empty());
  out.clear();
  // The window starts and ends inside ranges, so only the gap between them, [20, 30), is reported.
  set.Uncovered(15, 35, out);
  EXPECT_EQ(out, (Ranges{{20, 30}}));
}

TEST(RangeSet, CoversOnlyWhatOneRangeHoldsWhole) {
  RangeSet set;
  set.Add(10, 20);
  set.Add(30, 40);
  set.Add(40, 50);  // joined: [30, 50)
  struct Case {
    int64_t from, to;
    bool covered;
  };
  // [10, 40) fails although both its ends lie in or at ranges, because [20, 30) is missing. [49,
  // 51) fails by one byte, since the joined range ends before 50.
  const Case cases[] = {{10, 20, true}, {12, 18, true}, {30, 50, true}, {45, 50, true}, {5, 15, false},
                        {15, 25, false}, {10, 40, false}, {20, 30, false}, {49, 51, false}, {60, 70, false}};
  for (const Case& c : cases) EXPECT_EQ(set.Covers(c.from, c.to), c.covered) << c.from << ", " << c.to;
  EXPECT_FALSE(RangeSet().Covers(0, 1));
}

TEST(RangeSet, ScatteredAddsAgreeWithAByteMap) {
  constexpr int64_t kSize = 200000;
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    RangeSet set;
    std::vector<bool> covered(kSize, false);
    for (int i = 0; i < 4000; ++i) {
      // Mostly record-sized pieces, now and then a long one across many.
      const int64_t length = i % 97 == 0 ? 1 + random() % 20000 : 1 + random() % 40;
      // A length is at most 20000, so the modulus stays positive and from + length stays below
      // kSize. The last byte is therefore never covered.
      const int64_t from = random() % (kSize - length);
      set.Add(from, from + length);
      for (int64_t b = from; b < from + length; ++b) covered[static_cast<size_t>(b)] = true;
      if (i % 500 != 0) continue;
      Ranges expected;
      // Uncovered bytes are gathered into maximal runs: a byte extends the last run when that run
      // ends exactly at it, otherwise it starts a new one.
      for (int64_t b = 0; b < kSize; ++b) {
        if (covered[static_cast<size_t>(b)]) continue;
        if (!expected.empty() && expected.back().second == b) {
          expected.back().second = b + 1;
        } else {
          expected.push_back({b, b + 1});
        }
      }
      Ranges gaps;
      set.Uncovered(0, kSize, gaps);
      ASSERT_EQ(gaps, expected) << "round " << round << ", add " << i;
      // A window's gaps are the whole gaps clipped to it.
      for (int w = 0; w < 20; ++w) {
        // The window is never empty and never passes the end: from = kSize - 1 leaves a modulus of
        // 1, so to = kSize.
        const int64_t from = random() % kSize, to = from + 1 + random() % (kSize - from);
        Ranges clipped, window;
        for (const auto& [a, b] : expected)
          if (a < to && b > from) clipped.push_back({std::max(a, from), std::min(b, to)});
        set.Uncovered(from, to, window);
        ASSERT_EQ(window, clipped) << "[" << from << ", " << to << ")";
      }
      const Ranges all = All(set);
      // Strictly less, because ranges that merely touch should have been joined; equal bounds fail
      // here.
      for (size_t k = 1; k < all.size(); ++k) ASSERT_LT(all[k - 1].second, all[k].first);
    }
    set.Clear();
    EXPECT_TRUE(set.Empty());
  }
}

}  // namespace
