/*
 * Measures a statement in a forked child and brings the figures back as text through a pipe.
 * MeasureStatement and CountStatement each give InChild a body; InChild makes and warms the runner
 * in the child and runs the body there, while the parent reads the report, waits for the child and
 * turns its end into a result, an empty optional or an exception. The writing and the reading of
 * each report stand in the same function and must keep the same order of values.
 */
#include "bench/sql/measure.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace sqlbench {
namespace {

struct Clocks {
  double cpu = 0;
  double wall = 0;
  static double Read(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  // Wall time is taken from the monotonic clock, so that setting the system's time during a run
  // cannot distort it; the CPU clock covers all threads of the process.
  static Clocks Now() { return {Read(CLOCK_PROCESS_CPUTIME_ID), Read(CLOCK_MONOTONIC)}; }
  Clocks operator-(const Clocks& o) const { return {cpu - o.cpu, wall - o.wall}; }
  Clocks& operator+=(const Clocks& o) {
    cpu += o.cpu;
    wall += o.wall;
    return *this;
  }
};

// Stops the process when a run passes the limit (SIGALRM's default action).
class RunLimit {
 public:
  // alarm takes whole seconds, so 1.5 becomes 2. A process has only one alarm: two RunLimits must
  // not overlap, since the second replaces the first and its end disarms both.
  explicit RunLimit(double seconds) { alarm(static_cast<unsigned>(std::ceil(seconds))); }
  ~RunLimit() { alarm(0); }
  RunLimit(const RunLimit&) = delete;
  RunLimit& operator=(const RunLimit&) = delete;
};

// One run of text index; the time leaves out the removal of an INTO table.
Clocks TimedRun(Runner& runner, const Statement& s, size_t index, Answer* answer) {
  const Clocks start = Clocks::Now();
  const Answer a = runner.Run(s, index);
  const Clocks took = Clocks::Now() - start;
  runner.Cleanup(s);
  if (answer) answer->Add(a);
  return took;
}

Timing MeasureHere(Runner& runner, const Statement& s, const MeasureSettings& settings) {
  Timing t;
  Clocks pass;
  const size_t texts = settings.once ? 1 : s.engine.size();
  for (size_t i = 0; i < texts; ++i) {
    RunLimit limit(settings.limitSeconds);
    pass += TimedRun(runner, s, i, &t.answer);
  }
  const double perRun = pass.wall / static_cast<double>(texts);
  t.cpu = pass.cpu / static_cast<double>(texts);
  t.wall = perRun;
  t.trials = 1;
  t.repeats = 1;
  t.finished = true;
  if (settings.once || perRun > settings.longSeconds) return t;
  // Enough runs to fill a trial: at 0.003 s a run and 0.2 s a trial, 0.2 / 0.003 = 66.7 gives 67.
  // The floor of 1e-7 avoids a division by zero, and 1e6 caps the count before the cast to int.
  const int repeats = perRun >= settings.trialSeconds
                          ? 1
                          : static_cast<int>(std::min(1e6, std::ceil(settings.trialSeconds / std::max(perRun, 1e-7))));
  const bool perRunClocks = !s.into.empty();  // the removal stays out of the time
  // A statement run once a trial had its first trial in the first pass.
  const int first = repeats == 1 && s.engine.size() == 1 ? 1 : 0;
  for (int trial = first; trial < settings.trials; ++trial) {
    // The alarm covers the whole trial, so the expected time of all its runs is added to the limit
    // of one.
    RunLimit limit(settings.limitSeconds + perRun * repeats);
    Clocks took;
    if (perRunClocks) {
      for (int r = 0; r < repeats; ++r) took += TimedRun(runner, s, static_cast<size_t>(r) % s.engine.size(), nullptr);
    } else {
      const Clocks start = Clocks::Now();
      for (int r = 0; r < repeats; ++r) runner.Run(s, static_cast<size_t>(r) % s.engine.size());
      took = Clocks::Now() - start;
    }
    const double cpu = took.cpu / repeats, wall = took.wall / repeats;
    // When first is 0, trial 0 replaces the figures of the first pass even if it is slower; after
    // that only a lower CPU time wins. The wall time is that of the same trial, not a minimum of
    // its own.
    if ((first == 0 && trial == 0) || cpu < t.cpu) {
      t.cpu = cpu;
      t.wall = wall;
      t.repeats = repeats;
    }
    t.trials = trial + 1;
  }
  return t;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop goes on from done; a call interrupted by a
    // signal is tried again.
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// Runs body in a child process (in place.work, with the side's runner made
// and warmed) and returns what it reported; nothing when the child was
// stopped by its limit (place.work is emptied then). The child's failure is
// thrown, named by where.
std::optional<std::string> InChild(Side side, const Place& place, const Catalog& catalog, const std::string& where,
                                   const std::function<std::string(Runner&)>& body) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start a child process");
  if (child == 0) {
    close(fds[0]);
    std::string report;
    int code = 0;
    try {
      if (chdir(place.work.c_str()) != 0) throw std::runtime_error("cannot enter " + place.work);
      std::unique_ptr<Runner> runner = MakeRunner(side, place);
      runner->Warm(catalog);
      report = "ok " + body(*runner);
    } catch (...) {
      report = "error " + CurrentErrorText();
      code = 1;
    }
    WriteAll(fds[1], report);
    close(fds[1]);
    // _exit leaves without running the exit handlers and static destructors that the child has
    // copied from its parent.
    _exit(code);
  }
  // ReadAll ends only when no process holds the write end, so the parent has to close its own copy
  // first. It reads before it waits: a child whose report is larger than the pipe holds would
  // otherwise never end.
  close(fds[1]);
  const std::string report = ReadAll(fds[0]);
  close(fds[0]);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) throw std::runtime_error(where + ": lost its child process");
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    // What the stopped run had made there (its result table) goes.
    for (const auto& entry : std::filesystem::directory_iterator(place.work)) std::filesystem::remove_all(entry.path());
    return std::nullopt;
  }
  if (report.rfind("error ", 0) == 0) throw std::runtime_error(where + ": " + report.substr(6));
  if (report.rfind("ok ", 0) != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(where + ": the child process ended without figures");
  return report.substr(3);
}

std::string Where(const Statement& s, Side side) { return s.name + " (" + SideName(side) + ")"; }

}  // namespace

Timing MeasureStatement(Side side, const Place& place, const Catalog& catalog, const Statement& s,
                        const MeasureSettings& settings) {
  const std::optional<std::string> report =
      InChild(side, place, catalog, Where(s, side), [&](Runner& runner) {
        const Timing t = MeasureHere(runner, s, settings);
        std::ostringstream out;
        // 17 significant digits bring a double back from its text unchanged.
        out.precision(17);
        out << t.cpu << ' ' << t.wall << ' ' << t.trials << ' ' << t.repeats << ' ' << t.answer.rows << ' '
            << t.answer.checksum << ' ' << t.answer.order;
        return out.str();
      });
  Timing t;
  if (!report) return t;
  std::istringstream in(*report);
  in >> t.cpu >> t.wall >> t.trials >> t.repeats >> t.answer.rows >> t.answer.checksum >> t.answer.order;
  if (!in) throw std::runtime_error(Where(s, side) + ": unreadable figures " + *report);
  t.finished = true;
  return t;
}

std::optional<SyscallCounts> CountStatement(Side side, const Place& place, const Catalog& catalog,
                                            const Statement& s, double limitSeconds) {
  const std::optional<std::string> report =
      InChild(side, place, catalog, Where(s, side) + ", counting system calls", [&](Runner& runner) {
        if (runner.KeepsCaches()) {
          // The block around this untimed run ends its limit before the counted run arms another,
          // and the counter is opened only afterwards.
          RunLimit limit(limitSeconds);
          runner.Run(s, 0);
          runner.Cleanup(s);
        }
        std::string why;
        std::unique_ptr<SyscallCounter> counter = SyscallCounter::Open(why);
        if (!counter) throw std::runtime_error("system calls not counted: " + why);
        RunLimit limit(limitSeconds);
        counter->Start();
        runner.Run(s, 0);
        // Stop comes before Cleanup, so that removing an INTO table is not counted.
        const SyscallCounts counts = counter->Stop();
        runner.Cleanup(s);
        std::string out;
        for (const auto& [name, n] : counts) out += name + " " + std::to_string(n) + " ";
        return out;
      });
  if (!report) return std::nullopt;
  SyscallCounts counts;
  std::istringstream in(*report);
  std::string name;
  int64_t n = 0;
  while (in >> name >> n) counts[name] = n;
  return counts;
}

}  // namespace sqlbench
