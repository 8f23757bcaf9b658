/*
 * Blocks the caller by sleeping until the tick count has advanced by more than the requested
 * milliseconds.
 */
#include "engine/wait_milliseconds.h"

#include "platform/tick.h"

void WaitMilliseconds(int32_t ms) {
  if (ms < 0) return;
  const uint32_t start = platform::GetTickCount();
  const auto wanted = static_cast<uint32_t>(ms);
  for (uint32_t elapsed = 0; (elapsed = platform::TicksSince(start)) <= wanted;)
    platform::Sleep(wanted - elapsed + 1);
}
