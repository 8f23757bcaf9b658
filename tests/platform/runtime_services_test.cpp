// Critical sections, tick count and sleep, and the per-process random source.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/critical_section.h"
#include "platform/random.h"
#include "platform/tick.h"
#include "support/child_process.h"

namespace {

using testing_support::ChildProcess;

TEST(CriticalSection, IsRecursiveAndKeepsOtherThreadsOut) {
  platform::CriticalSection section;
  section.Enter();
  {
    platform::CriticalSectionGuard again(section);  // the owner may re-enter
    // This is the owner's third hold. The Leave below gives it back and the guard gives back its
    // own at the end of the block, so the first Enter still holds the section when the other
    // thread tries.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
  }
  // Starts as true so that the check below passes only if the thread really stored a refusal. It
  // has to be another thread, because the owner would get in, and the join makes the result ready
  // to read.
  std::atomic<bool> other_got_in{true};
  std::thread([&] {
    other_got_in = section.TryEnter();
    if (other_got_in) section.Leave();
  }).join();
  EXPECT_FALSE(other_got_in);
  section.Leave();
  std::thread([&] {
    other_got_in = section.TryEnter();
    if (other_got_in) section.Leave();
  }).join();
  EXPECT_TRUE(other_got_in);
}

TEST(Tick, SleepWaitsAtLeastTheTimeAndTheTickNeverGoesBack) {
  int64_t start64 = platform::GetTickCount64();
  uint32_t start = platform::GetTickCount();
  platform::Sleep(30);
  EXPECT_GE(platform::TicksSince(start), 30u);
  EXPECT_GE(platform::GetTickCount64() - start64, 30);
  platform::Sleep(0);  // yields only
}

TEST(Tick, TheTickIsTheLowHalfOfThe64BitTick) {
  // Read between two 64-bit reads, whatever time passes in between.
  const int64_t before = platform::GetTickCount64();
  const uint32_t tick = platform::GetTickCount();
  const int64_t after = platform::GetTickCount64();
  ASSERT_GE(after, before);
  // Unsigned subtraction stays right when the low half wraps in between: from 0xFFFFFFFE to 1 it
  // gives 3. Comparing the two ticks directly would fail there.
  EXPECT_LE(tick - static_cast<uint32_t>(before), static_cast<uint64_t>(after - before));
}

TEST(Random, StaysInRangeAndCoversIt) {
  platform::RandomSeed(42);
  std::set<uint32_t> seen;
  // With 2000 draws over ten values, missing one of them has a chance of about 0.9^2000 each, so
  // the full count of ten is a fair demand.
  for (int i = 0; i < 2000; ++i) {
    uint32_t r = platform::Random(10);
    ASSERT_LT(r, 10u);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 10u);
  for (int i = 0; i < 2000; ++i) {
    int32_t r = platform::RandomRange(1, 65534);  // the read-lock byte's range
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 65534);
  }
  // Ranges with no choice in them: bounds of 0 and 1 both give 0, and a reversed range such as 5
  // to 4 gives its first bound.
  EXPECT_EQ(platform::Random(0), 0u);
  EXPECT_EQ(platform::Random(1), 0u);
  EXPECT_EQ(platform::RandomRange(5, 5), 5);
  EXPECT_EQ(platform::RandomRange(5, 4), 5);
}

TEST(Random, AForkedChildDrawsItsOwnSequence) {
  constexpr int kDraws = 8;
  auto draw = [] {
    std::string s;
    for (int i = 0; i < kDraws; ++i) s += static_cast<char>('a' + platform::Random(26));
    return s;
  };
  platform::RandomSeed(7);
  std::string parent_seq = draw();
  platform::RandomSeed(7);  // the child inherits exactly this state
  ChildProcess child([&](ChildProcess::Channel& ch) {
    for (char c : draw()) ch.Send(c);
    return 0;
  });
  std::string child_seq;
  // Takes exactly as many letters as the child sends, before Wait collects its exit code.
  for (int i = 0; i < kDraws; ++i) child_seq += child.Receive();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(draw(), parent_seq);  // the parent's own sequence goes on unchanged
  EXPECT_EQ(child_seq.size(), static_cast<size_t>(kDraws));
  EXPECT_NE(child_seq, parent_seq);  // reseeded: 26^8 against one
}

}  // namespace
