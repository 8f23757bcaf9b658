// The fault injector of the tests: makes the Nth read, write, truncate,
// lock, unlock or sync of platform::File (counted from the moment it is
// armed) fail with a chosen errno or end the process, forces short
// transfers and EINTR on the raw system calls so that the retry loops are
// exercised, and counts the calls. It sees the file layer through the
// observer this library installs when the process starts
// (platform/file_observer.h).
//
// Tests should use ScopedFaults so that a failing test leaves nothing armed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_observer.h"

namespace platform::fault {

using Op = FileOp;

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

// --- used by the observer ---
namespace detail {
// 0, or the errno the current call of op must fail with.
int Check(Op op);
// 0, or EINTR when the next system call must be treated as interrupted;
// else caps *bytes (if given) at the set transfer size.
int BeforeSystemCall(size_t* bytes);
}  // namespace detail

// Resets on construction and destruction.
class ScopedFaults {
 public:
  ScopedFaults() { Reset(); }
  ~ScopedFaults() { Reset(); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
};

}  // namespace platform::fault
