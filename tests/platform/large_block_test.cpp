// A large block keeps its bytes through every change of size: within the
// heap, from the heap to a mapping, while a mapping grows and shrinks, and
// back to the heap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/large_block.h"

namespace {

using platform::LargeBlock;

constexpr size_t kMiB = size_t{1} << 20;

void Fill(LargeBlock& block, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) block.data()[i] = static_cast<uint8_t>(i * 31 + i / 4096);
}

bool Holds(const LargeBlock& block, size_t to) {
  for (size_t i = 0; i < to; ++i)
    if (block.data()[i] != static_cast<uint8_t>(i * 31 + i / 4096)) return false;
  return true;
}

TEST(LargeBlock, KeepsItsBytesThroughEveryChangeOfSize) {
  struct Step {
    size_t capacity;
    size_t keep;
  };
  const std::vector<Step> steps = {{1000, 0},        {300 * 1024, 1000},      {3 * kMiB, 300 * 1024},
                                   {9 * kMiB, 3 * kMiB}, {4 * kMiB, 4 * kMiB}, {64 * 1024, 64 * 1024}};
  LargeBlock block;
  size_t filled = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.capacity);
    ASSERT_TRUE(block.Resize(step.capacity, step.keep));
    ASSERT_GE(block.capacity(), step.capacity);
    EXPECT_TRUE(Holds(block, step.keep));
    filled = step.capacity;
    Fill(block, 0, filled);
  }
  EXPECT_TRUE(Holds(block, filled));
  block.Reset();
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_EQ(block.capacity(), 0u);
}

TEST(LargeBlock, MovesItsMemoryAndAFailedResizeChangesNothing) {
  LargeBlock block;
  ASSERT_TRUE(block.Resize(3 * kMiB, 0));
  Fill(block, 0, 3 * kMiB);
  LargeBlock moved(std::move(block));
  EXPECT_EQ(block.data(), nullptr);
  EXPECT_TRUE(Holds(moved, 3 * kMiB));
  uint8_t* const before = moved.data();
  // More than the address space can give.
  EXPECT_FALSE(moved.Resize(size_t{1} << 62, 3 * kMiB));
  EXPECT_EQ(moved.data(), before);
  EXPECT_TRUE(Holds(moved, 3 * kMiB));
}

}  // namespace
