/*
 * Checks that a wait lasts strictly longer than the ticks asked for, even with 0, and that a
 * negative count is accepted.
 */
#include "engine/wait_milliseconds.h"

#include <gtest/gtest.h>

#include "platform/tick.h"

namespace {

TEST(WaitMilliseconds, ReturnsOnlyAfterMoreThanTheGivenTicks) {
  for (int32_t ms : {0, 1, 15}) {
    const uint32_t start = platform::GetTickCount();
    WaitMilliseconds(ms);
    EXPECT_GT(platform::TicksSince(start), static_cast<uint32_t>(ms));
  }
  WaitMilliseconds(-5);  // returns at once
}

}  // namespace
