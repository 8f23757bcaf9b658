/*
 * Reads tick counts from the steady clock and sleeps until a deadline on it, so setting the wall
 * clock disturbs neither.
 */
#include "platform/tick.h"

#include <chrono>
#include <thread>

namespace platform {

int64_t GetTickCount64() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Keeps the low 32 bits, so 4294967296 ms reads as 0.
uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount64())); }

void Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  // sleep_until on steady_clock: never returns early, even when interrupted.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::this_thread::sleep_until(until);
}

}  // namespace platform
