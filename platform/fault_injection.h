// Test hook of the file layer: makes the Nth read, write, truncate, lock,
// unlock or sync (counted from the moment it is armed) fail with a chosen
// errno, and can force short transfers and EINTR on the raw system calls so
// that the retry loops are exercised. platform::File consults it on every
// operation; when nothing is armed the check is one relaxed atomic load.
//
// Not meant for production code. Tests should use ScopedFaults so that a
// failing test leaves nothing armed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::fault {

enum class Op : int { kRead, kWrite, kTruncate, kLock, kUnlock, kSync, kCount };

// Arms op: its nth call from now (n >= 1; 1 = the next call) fails with
// error, and so do the following count - 1 calls (count < 0: every call from
// the nth on). Re-arming an op replaces its previous setting.
void FailNth(Op op, int n, int error, int count = 1);
// Arms op: its nth call from now ends the process at once with _exit(status)
// before anything of that call happens (a process killed at that point).
void ExitAtNth(Op op, int n, int status);
// Caps every underlying pread/pwrite at max_bytes (0 = no cap).
void SetMaxTransfer(size_t max_bytes);
// Makes the next count pread/pwrite/ftruncate system calls fail with EINTR
// (the loops must retry them).
void InterruptNext(int count);
// Clears every setting and the counters.
void Reset();

// Number of calls of op seen since the last Reset (armed or not).
int64_t Calls(Op op);
// Number of injected failures since the last Reset.
int64_t Injected();

// --- used by the file layer ---
namespace detail {
extern std::atomic<bool> armed;
extern std::atomic<int64_t> calls[static_cast<int>(Op::kCount)];
int CheckSlow(Op op);
}  // namespace detail

// 0, or the errno the current call of op must fail with.
inline int Check(Op op) {
  detail::calls[static_cast<int>(op)].fetch_add(1, std::memory_order_relaxed);
  if (!detail::armed.load(std::memory_order_relaxed)) return 0;
  return detail::CheckSlow(op);
}
// Caps a system-call transfer size; true (with errno EINTR to report) when
// the call must be treated as interrupted instead.
bool InterruptSyscall();
size_t CapTransfer(size_t n);

// Resets on construction and destruction.
class ScopedFaults {
 public:
  ScopedFaults() { Reset(); }
  ~ScopedFaults() { Reset(); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
};

}  // namespace platform::fault
