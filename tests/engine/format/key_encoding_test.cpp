/*
 * Checks that the byte images built from integers, words and doubles sort, compared as unsigned
 * bytes, in the same order as the values themselves. Golden images pin the exact bytes for chosen
 * values, and CompareBytes and NegateInteger get short tests of their own. The order tests build a
 * vector of edge cases and random values and hand it with an encoder to ExpectOrderPreserved,
 * which shuffles it and compares each pair of neighbours twice, once as values and once as images.
 */
#include "engine/format/key_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <size_t N>
std::string Hex(const std::array<uint8_t, N>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Signed images are big-endian with the sign bit flipped: -2 is FF FE in 16 bits and becomes 7F
// FE. Words need no flip, so 258 gives 01 02. A positive double gets its sign bit set, and a
// negative one has all its bits inverted, which turns BF F0 00 into 40 0F FF. Both zeros must
// share one image because they compare equal.
TEST(KeyEncoding, GoldenImages) {
  struct Case {
    std::string image, expected;
  };
  const Case cases[] = {
      {Hex(Int32ToKey(-1)), "7F FF FF FF"},
      {Hex(Int32ToKey(0)), "80 00 00 00"},
      {Hex(Int32ToKey(1)), "80 00 00 01"},
      {Hex(Int32ToKey(std::numeric_limits<int32_t>::min())), "00 00 00 00"},
      {Hex(Int32ToKey(std::numeric_limits<int32_t>::max())), "FF FF FF FF"},
      {Hex(SmallIntToKey(-32768)), "00 00"},
      {Hex(SmallIntToKey(32767)), "FF FF"},
      {Hex(SmallIntToKey(-2)), "7F FE"},
      {Hex(WordToKey(258)), "01 02"},
      {Hex(WordToKey(65535)), "FF FF"},
      {Hex(Int64ToKey(-1)), "7F FF FF FF FF FF FF FF"},
      {Hex(Int64ToKey(12342)), "80 00 00 00 00 00 30 36"},
      {Hex(Int64ToKey(std::numeric_limits<int64_t>::min())), "00 00 00 00 00 00 00 00"},
      {Hex(FloatToKey(0.0)), "80 00 00 00 00 00 00 00"},
      {Hex(FloatToKey(-0.0)), "80 00 00 00 00 00 00 00"},
      {Hex(FloatToKey(1.0)), "BF F0 00 00 00 00 00 00"},
      {Hex(FloatToKey(-1.0)), "40 0F FF FF FF FF FF FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.image, c.expected);
}

TEST(KeyEncoding, CompareBytes) {
  const uint8_t a[] = {1, 2}, b[] = {1, 3}, hi[] = {0xFF};
  EXPECT_EQ(CompareBytes(a, b, 2, 0), -1);
  EXPECT_EQ(CompareBytes(a, b, 2, 1), 1);
  EXPECT_EQ(CompareBytes(b, a, 2, 1), -1);
  EXPECT_EQ(CompareBytes(a, b, 2, 2), -1);  // only 1 means descending
  EXPECT_EQ(CompareBytes(a, b, 1, 0), 0);
  EXPECT_EQ(CompareBytes(a, b, 0, 1), 0);
  EXPECT_EQ(CompareBytes(hi, a, 1, 0), 1);  // unsigned bytes
}

TEST(KeyEncoding, NegateInteger) {
  EXPECT_EQ(NegateInteger(5), -5);
  EXPECT_EQ(NegateInteger(-7), 7);
  // The minimum has no positive counterpart in 32 bits, so it stays as it is.
  EXPECT_EQ(NegateInteger(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::min());
}

// Byte order of the images equals the order of the values.
template <typename T, typename Encode>
void ExpectOrderPreserved(std::vector<T> values, Encode encode) {
  std::mt19937_64 rng(20240611);
  std::shuffle(values.begin(), values.end(), rng);
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const T x = values[i], y = values[i + 1];
    const auto kx = encode(x), ky = encode(y);
    const int bytes = CompareBytes(kx.data(), ky.data(), static_cast<uint16_t>(kx.size()), 0);
    // Built from < alone, so 0.0 against -0.0 expects 0 and needs equal images. A NaN would also
    // give 0 here, so the values must not contain one.
    const int expected = x < y ? -1 : (y < x ? 1 : 0);
    ASSERT_EQ(bytes, expected) << +x << " vs " << +y;
  }
}

template <typename T>
std::vector<T> RandomIntegers(size_t n) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int64_t> any(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  std::vector<T> values = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1)};
  if constexpr (std::is_signed_v<T>) values.push_back(T(-1));
  for (size_t i = 0; i < n; ++i) values.push_back(static_cast<T>(any(rng)));
  // The remainder keeps the sign of the draw, giving -299 to 299 for signed types, so 4000 draws
  // must repeat some values.
  for (size_t i = 0; i < n; ++i) values.push_back(static_cast<T>(any(rng) % 300));  // ties and neighbours
  return values;
}

TEST(KeyEncoding, RandomOrderPerType) {
  ExpectOrderPreserved(RandomIntegers<int32_t>(4000), Int32ToKey);
  ExpectOrderPreserved(RandomIntegers<int16_t>(4000), SmallIntToKey);
  ExpectOrderPreserved(RandomIntegers<uint16_t>(4000), WordToKey);
  {
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int64_t> any(std::numeric_limits<int64_t>::min(),
                                               std::numeric_limits<int64_t>::max());
    std::vector<int64_t> values = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 0, -1, 1};
    for (int i = 0; i < 4000; ++i) values.push_back(any(rng));
    ExpectOrderPreserved(values, Int64ToKey);
  }
  {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> small(-1000.0, 1000.0);
    std::uniform_int_distribution<uint64_t> bits;
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0, -0.0, 0.0, -0.0, inf, -inf, std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(), 1.0, -1.0};
    for (int i = 0; i < 3000; ++i) values.push_back(small(rng));
    // Random bits can also form a NaN, which has no place in the order; isfinite drops it.
    while (values.size() < 7000) {  // any finite bit pattern
      const double d = std::bit_cast<double>(bits(rng));
      if (std::isfinite(d)) values.push_back(d);
    }
    ExpectOrderPreserved(values, FloatToKey);
  }
}

}  // namespace
