// The pause between lock retries.
#pragma once

#include <cstdint>

// Returns once the tick count shows more than ms milliseconds since the call
// (for 0: as soon as the tick has moved on; a negative ms returns at once).
// Sleeps rather than spins.
void WaitMilliseconds(int32_t ms);
