// The process's random source (the engine picks its random read-lock byte
// with it). Seeded per process: after fork() the child reseeds on its first
// call, so parent and child never pick the same sequence.
#pragma once

#include <cstdint>

namespace platform {

// A uniform number in [0, range); 0 when range is 0.
uint32_t Random(uint32_t range);
// A uniform number in [low, high] (inclusive); low when high < low.
int32_t RandomRange(int32_t low, int32_t high);
// Seeds this process's source (tests: a fixed sequence until the next fork).
void RandomSeed(uint64_t seed);

}  // namespace platform
