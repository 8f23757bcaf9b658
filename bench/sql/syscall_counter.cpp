/*
 * Counts this thread's system calls by name with a group of kernel perf counters. Open finds the
 * tracepoint folder, opens one counter per sys_enter_ event and makes the first the group leader;
 * Start and Stop then act on the whole group through that leader. fds_ and names_ run in parallel,
 * which is how Stop matches the values it reads to names. Start has to come before Stop.
 */
#include "bench/sql/syscall_counter.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sqlbench {
namespace {

constexpr char kPrefix[] = "sys_enter_";

std::string EventsFolder() {
  for (const char* folder : {"/sys/kernel/tracing/events/syscalls", "/sys/kernel/debug/tracing/events/syscalls"}) {
    // The error_code overload makes a missing or unreadable folder count as absent instead of
    // throwing, so the next one is tried.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return {};
}

int OpenTracepoint(uint64_t id, int leader) {
  perf_event_attr attr{};
  attr.type = PERF_TYPE_TRACEPOINT;
  attr.size = sizeof attr;
  attr.config = id;
  attr.disabled = leader < 0 ? 1 : 0;  // the group runs when its leader does
  // One read of the leader then returns the number of counters followed by all their values, which
  // Stop relies on.
  attr.read_format = PERF_FORMAT_GROUP;
  // Pid 0 with cpu -1 means the calling thread on whichever CPU it runs.
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, leader, PERF_FLAG_FD_CLOEXEC));
}

}  // namespace

int64_t Total(const SyscallCounts& counts) {
  int64_t total = 0;
  for (const auto& [name, n] : counts) total += n;
  return total;
}

std::string Describe(const SyscallCounts& counts) {
  std::vector<std::pair<std::string, int64_t>> kinds(counts.begin(), counts.end());
  // The map hands the kinds over in name order and the stable sort keeps that order among ties:
  // close 2, openat 5, read 2 becomes "openat 5, close 2, read 2".
  std::stable_sort(kinds.begin(), kinds.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
  std::string text;
  for (const auto& [name, n] : kinds) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(n);
  return text.empty() ? "none" : text;
}

std::unique_ptr<SyscallCounter> SyscallCounter::Open(std::string& why) {
  const std::string folder = EventsFolder();
  if (folder.empty()) {
    why = "no tracefs with the syscalls events";
    return nullptr;
  }
  std::unique_ptr<SyscallCounter> counter(new SyscallCounter);
  std::vector<std::filesystem::path> events;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(kPrefix, 0) == 0) events.push_back(entry.path());
  // Directory order is unspecified; sorting makes the leader and the order of the group the same
  // each time.
  std::sort(events.begin(), events.end());
  for (const auto& event : events) {
    std::ifstream idFile(event / "id");
    uint64_t id = 0;
    // An event whose id can't be read is skipped, and its calls then go uncounted.
    if (!(idFile >> id)) continue;
    const int fd = OpenTracepoint(id, counter->fds_.empty() ? -1 : counter->fds_.front());
    if (fd < 0) {
      why = "perf_event_open: " + std::string(std::strerror(errno)) + " (needs root or kernel.perf_event_paranoid=-1)";
      // Dropping counter here closes the descriptors opened so far.
      return nullptr;
    }
    counter->fds_.push_back(fd);
    // Strips the 10 characters of the prefix: sys_enter_openat becomes openat. Pushed together
    // with the descriptor so that the indexes stay equal.
    counter->names_.push_back(event.filename().string().substr(sizeof kPrefix - 1));
  }
  if (counter->fds_.empty()) {
    why = "no syscalls events readable in " + folder;
    return nullptr;
  }
  return counter;
}

SyscallCounter::~SyscallCounter() {
  for (int fd : fds_) close(fd);
}

void SyscallCounter::Start() {
  // Reset comes before enable, so counts left from an earlier window don't carry over.
  ioctl(fds_.front(), PERF_EVENT_IOC_RESET, PERF_IOC_FLAG_GROUP);
  ioctl(fds_.front(), PERF_EVENT_IOC_ENABLE, PERF_IOC_FLAG_GROUP);  // entered before counting starts
}

SyscallCounts SyscallCounter::Stop() {
  ioctl(fds_.front(), PERF_EVENT_IOC_DISABLE, PERF_IOC_FLAG_GROUP);  // entered while counting: taken off below
  // One slot for the number of counters, then one each: two counters make three slots, 24 bytes.
  // The allocation and the read come after the disable, so neither is counted.
  std::vector<uint64_t> values(fds_.size() + 1);
  const ssize_t n = read(fds_.front(), values.data(), values.size() * sizeof(uint64_t));
  if (n != static_cast<ssize_t>(values.size() * sizeof(uint64_t)) || values[0] != fds_.size())
    throw std::runtime_error("cannot read the system call counters");
  SyscallCounts counts;
  for (size_t i = 0; i < names_.size(); ++i) {
    int64_t calls = static_cast<int64_t>(values[i + 1]);
    // The disabling ioctl was counted on entry. If the measured code made none itself, 1 becomes 0
    // and the kind is left out.
    if (names_[i] == "ioctl") --calls;
    if (calls > 0) counts[names_[i]] = calls;
  }
  return counts;
}

}  // namespace sqlbench
