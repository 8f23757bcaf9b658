/*
 * Draws uniform numbers from one engine per process, shared by all threads under a mutex. Every
 * public call reaches it through TheSource, which registers the fork handlers once, then takes the
 * lock before touching the engine or its seeded flag. Seeding is put off until the first draw,
 * unless RandomSeed has set a sequence.
 */
#include "platform/random.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <random>

namespace platform {

namespace {

struct Source {
  std::mutex mu;
  bool seeded = false;  // cleared in a forked child
  std::mt19937_64 engine;
};

Source& Plain() {
  static Source source;
  return source;
}

// A fork holds the lock across itself; the child reseeds on its first call.
void BeforeFork() { Plain().mu.lock(); }
void AfterForkParent() { Plain().mu.unlock(); }
void AfterForkChild() {
  // The lock taken before the fork is still held, so no draw can see the old flag.
  Plain().seeded = false;
  Plain().mu.unlock();
}

Source& TheSource() {
  static const bool registered = [] {
    Plain();
    return ::pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild) == 0;
  }();
  (void)registered;
  return Plain();
}

uint64_t FreshSeed() {
  std::random_device device;
  uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  seed ^= static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull;
  seed ^= static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  return seed;
}

// The engine, seeded on first use in each process.
std::mt19937_64& Engine(Source& s) {
  if (!s.seeded) {
    s.engine.seed(FreshSeed());
    s.seeded = true;
  }
  return s.engine;
}

}  // namespace

uint32_t Random(uint32_t range) {
  if (range == 0) return 0;
  Source& s = TheSource();
  std::lock_guard<std::mutex> lock(s.mu);
  // Both ends are inclusive, hence range - 1: a range of 6 gives 0 to 5.
  return std::uniform_int_distribution<uint32_t>(0, range - 1)(Engine(s));
}

int32_t RandomRange(int32_t low, int32_t high) {
  if (high <= low) return low;
  Source& s = TheSource();
  std::lock_guard<std::mutex> lock(s.mu);
  return std::uniform_int_distribution<int32_t>(low, high)(Engine(s));
}

void RandomSeed(uint64_t seed) {
  Source& s = TheSource();
  std::lock_guard<std::mutex> lock(s.mu);
  s.engine.seed(seed);
  // Without this the next draw would reseed and lose the given sequence.
  s.seeded = true;
}

}  // namespace platform
