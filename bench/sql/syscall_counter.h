// System calls of this process, every kind, counted by the kernel: one
// perf counter on each "syscalls:sys_enter_NAME" tracepoint (the events
// `strace -c` reports, failed calls included), all in one group. The
// counters run only between Start and Stop, so nothing outside that window
// is counted or slowed.
//
// Needs the tracepoints (tracefs at /sys/kernel/tracing or
// /sys/kernel/debug/tracing) and the right to count them: root, or
// kernel.perf_event_paranoid at -1. Single-threaded: calls of other threads
// and of child processes are not counted (the statements start none).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sqlbench {

using SyscallCounts = std::map<std::string, int64_t>;

int64_t Total(const SyscallCounts& counts);
// "openat 35, newfstatat 60, ...": most frequent first; "none" when empty.
std::string Describe(const SyscallCounts& counts);

class SyscallCounter {
 public:
  // The counter, or null with why set when the kernel refuses.
  static std::unique_ptr<SyscallCounter> Open(std::string& why);
  ~SyscallCounter();
  SyscallCounter(const SyscallCounter&) = delete;
  SyscallCounter& operator=(const SyscallCounter&) = delete;

  void Start();
  // The calls since Start, kinds with none left out.
  SyscallCounts Stop();

 private:
  SyscallCounter() = default;
  std::vector<int> fds_;  // [0] the group leader; closed with the object
  std::vector<std::string> names_;
};

}  // namespace sqlbench
