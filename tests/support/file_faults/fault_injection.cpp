/*
 * Decides whether a file operation fails, ends the process or goes ahead, and bends the raw system
 * calls beneath it. Setters store a plan per operation; Check uses up the plan of its own
 * operation, while BeforeSystemCall uses up the interrupts and applies the transfer cap. The mutex
 * guards the settings, and the armed flag lets a call skip the lock when nothing is set.
 */
#include "support/file_faults/fault_injection.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform::fault {

namespace {

std::atomic<bool> armed{false};
std::atomic<int64_t> calls[static_cast<int>(Op::kCount)];

struct Plan {
  int64_t countdown = 0;  // calls left before the first failure; 0 = off
  int error = 0;
  int remaining = 0;      // failures still to inject once reached (-1 = all)
  bool active = false;
  int exitStatus = -1;    // >= 0: end the process instead of failing
};

std::mutex mu;
Plan plans[static_cast<int>(Op::kCount)];
size_t max_transfer = 0;
int interrupts = 0;
int64_t injected = 0;

// Must follow each change to a plan, the cap or the interrupts: a stale false would make Check
// ignore an active plan.
void Rearm() {  // mu held
  bool any = max_transfer != 0 || interrupts > 0;
  for (const Plan& p : plans) any = any || p.active;
  armed.store(any, std::memory_order_relaxed);
}

}  // namespace

void FailNth(Op op, int n, int error, int count) {
  std::lock_guard<std::mutex> lock(mu);
  Plan& p = plans[static_cast<int>(op)];
  // A zero error, a zero count or n below 1 leaves the plan inactive, so such a call disarms op.
  p.active = n >= 1 && count != 0 && error != 0;
  p.countdown = n;
  p.error = error;
  p.remaining = count;
  p.exitStatus = -1;
  Rearm();
}

void ExitAtNth(Op op, int n, int status) {
  std::lock_guard<std::mutex> lock(mu);
  Plan& p = plans[static_cast<int>(op)];
  p = Plan{};
  p.active = n >= 1;
  p.countdown = n;
  p.error = EIO;
  p.remaining = 1;
  // Check reads a negative status as "fail, do not exit", so one given here becomes 0.
  p.exitStatus = status < 0 ? 0 : status;
  Rearm();
}

void SetMaxTransfer(size_t max_bytes) {
  std::lock_guard<std::mutex> lock(mu);
  max_transfer = max_bytes;
  Rearm();
}

void InterruptNext(int count) {
  std::lock_guard<std::mutex> lock(mu);
  interrupts = count > 0 ? count : 0;
  Rearm();
}

void Reset() {
  std::lock_guard<std::mutex> lock(mu);
  for (Plan& p : plans) p = Plan{};
  max_transfer = 0;
  interrupts = 0;
  injected = 0;
  for (auto& c : calls) c.store(0, std::memory_order_relaxed);
  Rearm();
}

int64_t Calls(Op op) {
  return calls[static_cast<int>(op)].load(std::memory_order_relaxed);
}

int64_t Injected() {
  std::lock_guard<std::mutex> lock(mu);
  return injected;
}

int detail::Check(Op op) {
  calls[static_cast<int>(op)].fetch_add(1, std::memory_order_relaxed);
  if (!armed.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(mu);
  Plan& p = plans[static_cast<int>(op)];
  if (!p.active) return 0;
  if (p.countdown > 1) {
    --p.countdown;
    return 0;
  }
  // Holding the countdown at 1 keeps the following calls failing. With n = 3 and count = 2, calls
  // 1 and 2 pass, 3 and 4 fail, and 5 passes.
  p.countdown = 1;
  if (p.exitStatus >= 0) ::_exit(p.exitStatus);
  int error = p.error;
  if (p.remaining > 0 && --p.remaining == 0) {
    p.active = false;
    Rearm();
  }
  ++injected;
  return error;
}

int detail::BeforeSystemCall(size_t* bytes) {
  if (!armed.load(std::memory_order_relaxed)) return 0;
  std::lock_guard<std::mutex> lock(mu);
  if (interrupts > 0) {
    if (--interrupts == 0) Rearm();
    return EINTR;
  }
  if (bytes != nullptr && max_transfer != 0 && *bytes > max_transfer) *bytes = max_transfer;
  return 0;
}

}  // namespace platform::fault
