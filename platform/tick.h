// Tick count and sleep, on std::chrono::steady_clock (never the wall clock).
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed start, wrapping at 2^32 like the
// Windows tick count. Compare ticks by unsigned difference.
uint32_t GetTickCount();
// The same without wrapping.
int64_t GetTickCount64();
// Milliseconds elapsed since start (a GetTickCount value), across a wrap.
inline uint32_t TicksSince(uint32_t start) { return GetTickCount() - start; }
// Blocks the calling thread for at least ms milliseconds (0: yields).
void Sleep(uint32_t ms);

}  // namespace platform
