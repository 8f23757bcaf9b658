/*
 * Checks the buffer cipher in three ways: fixed input against known bytes, a round trip for both
 * key pairs, and the length limit of one run.
 */
#include "engine/format/table_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

TEST(TableCipher, GoldenBytes) {
  // key 10/01 XORs 0x11, then 0x11 ^ 0x00, then 0x12 ^ 0xFF
  uint8_t bytes[] = {0x00, 0xFF, 0x41};
  // After the first byte the mask takes in the plain byte before it, here 0x00 and then 0xFF, so
  // the third mask is 0x12 ^ 0xFF = 0xED.
  EncryptBuffer(bytes, 3, 0x10, 0x01);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0xFF ^ 0x11);
  EXPECT_EQ(bytes[2], 0x41 ^ 0xED);
}

TEST(TableCipher, RoundTripAndFreshStartPerRun) {
  for (CipherKeyPair key : {RecordKeyPair, HeaderKeyPair}) {
    const std::vector<uint8_t> plain = Pattern(1000);
    std::vector<uint8_t> buf = plain;
    EncryptBuffer(buf.data(), buf.size(), key);
    EXPECT_NE(buf, plain);
    // The second half enciphered as its own run differs from the tail of one long run.
    std::vector<uint8_t> split = plain;
    EncryptBuffer(split.data(), 500, key);
    EncryptBuffer(split.data() + 500, 500, key);
    EXPECT_TRUE(std::equal(split.begin(), split.begin() + 500, buf.begin()));
    EXPECT_FALSE(std::equal(split.begin() + 500, split.end(), buf.begin() + 500));
    DecryptBuffer(buf.data(), buf.size(), key);
    EXPECT_EQ(buf, plain);
  }
}

TEST(TableCipher, RunLengthIsSixteenBits) {
  struct Case {
    size_t length, transformed;
  };
  // 86 descriptors of 768 bytes: only the first 512 bytes are enciphered.
  for (const Case& c : {Case{65535, 65535}, {65536, 0}, {86 * 768, 512}, {131073, 1}}) {
    const std::vector<uint8_t> plain = Pattern(c.length);
    std::vector<uint8_t> buf = plain;
    EncryptBuffer(buf.data(), buf.size(), RecordKeyPair);
    // Comparing an empty prefix yields true, so equality is expected just when nothing was
    // transformed.
    EXPECT_EQ(std::equal(buf.begin(), buf.begin() + c.transformed, plain.begin()), c.transformed == 0);
    EXPECT_TRUE(std::equal(buf.begin() + c.transformed, buf.end(), plain.begin() + c.transformed));
    DecryptBuffer(buf.data(), buf.size(), RecordKeyPair);
    EXPECT_EQ(buf, plain) << c.length;
  }
}

}  // namespace
