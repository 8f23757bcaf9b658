// The SQL engine against SQLite on the same statements over the same tables.
// For each table size: a table per statement (CPU and wall time of a
// statement on each side, the engine over shared sources and WITH LOCKS,
// the ratios engine / SQLite, the per-read lock's share of the engine's
// CPU, system calls a statement), then each statement's system calls by
// kind; last, "growth" lines (from the smallest to the largest size).
//
//   sql_bench [--large] [--rows=N,...] [--journal=N,...|none] [--trials=N]
//             [--limit=SECONDS] [--seed=N] [--dir=PATH] [--only=NAME,...]
//             [--no-syscalls] [--reuse] [--once]
//
// --dir keeps the tables (default: a temporary directory, removed at the
// end); --reuse runs over the tables an earlier run kept there. --once runs
// each statement's first text once on each side and nothing more: for a
// profiler (callgrind --toggle-collect='*Runner::Run*' counts just that run).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/journal/journal_statements.h"
#include "bench/sql/engine_to_sqlite.h"
#include "bench/sql/item_tables.h"
#include "bench/sql/measure.h"
#include "bench/sql/runner.h"
#include "bench/sql/statements.h"
#include "bench/sql/syscall_counter.h"
#include "engine/file_session.h"
#include "sql/sql_services.h"
#include "support/engine_running.h"

namespace {

using namespace sqlbench;

constexpr int kLargeRows = 1000000;

// These are the values of a run without arguments, which ParseOptions overwrites. An empty rows or
// journal list leaves that group out, while an empty only list means every statement.
struct Options {
  std::vector<int> rows{10000, 100000};
  std::vector<int> journal{2000, 10000};
  MeasureSettings measure;
  uint64_t seed = 20240601;
  std::string directory;
  std::vector<std::string> only;
  bool syscalls = true;
  bool reuse = false;
};

bool ParseList(const std::string& text, std::vector<int>& out) {
  // The defaults go first, so a list given on the command line replaces them; "none" leaves the
  // list empty, which is valid. "500,2000" gives two sizes, while "500,abc" is refused because
  // atoi makes abc 0.
  out.clear();
  if (text == "none") return true;
  std::stringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    const int n = std::atoi(item.c_str());
    if (n < 1) return false;
    out.push_back(n);
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // On "--rows=500", value("--rows=") gives "500"; the tests with rfind(prefix, 0) == 0 ask
    // whether arg starts with the prefix.
    auto value = [&](const char* prefix) { return arg.substr(std::string(prefix).size()); };
    if (arg == "--large") {
      large = true;
    } else if (arg.rfind("--rows=", 0) == 0) {
      if (!ParseList(value("--rows="), o.rows)) return false;
    } else if (arg.rfind("--journal=", 0) == 0) {
      if (!ParseList(value("--journal="), o.journal)) return false;
    } else if (arg.rfind("--trials=", 0) == 0) {
      o.measure.trials = std::atoi(value("--trials=").c_str());
      if (o.measure.trials < 1) return false;
    } else if (arg.rfind("--limit=", 0) == 0) {
      o.measure.limitSeconds = std::atof(value("--limit=").c_str());
      // The limit ends up in alarm, where 0 would mean no alarm at all.
      if (o.measure.limitSeconds < 1) return false;
    } else if (arg.rfind("--seed=", 0) == 0) {
      o.seed = std::strtoull(value("--seed=").c_str(), nullptr, 10);
    } else if (arg.rfind("--dir=", 0) == 0) {
      o.directory = value("--dir=");
    } else if (arg.rfind("--only=", 0) == 0) {
      std::stringstream list(value("--only="));
      // Names are added to the list, so --only may be given more than once.
      for (std::string item; std::getline(list, item, ',');) o.only.push_back(item);
    } else if (arg == "--once") {
      o.measure.once = true;
    } else if (arg == "--reuse") {
      o.reuse = true;
    } else if (arg == "--no-syscalls") {
      o.syscalls = false;
    } else {
      return false;
    }
  }
  // Done after the loop so that --large works before or after --rows, and a size already listed is
  // not run twice.
  if (large && std::find(o.rows.begin(), o.rows.end(), kLargeRows) == o.rows.end()) o.rows.push_back(kLargeRows);
  // A build without the journal drops its sizes without a message; with --rows=none nothing is
  // then left to run, and the options are refused.
  if (!journal_sql::JournalAvailable()) o.journal.clear();
  if (o.reuse && o.directory.empty()) return false;
  return !o.rows.empty() || !o.journal.empty();
}

// One statement's figures at one size, by side.
struct StatementFigures {
  std::string name;
  // Both arrays are indexed by the value of Side: 0 is SQLite, 1 shared, 2 locks. A further side
  // needs a larger array here and another column in PrintSize.
  std::array<Timing, 3> timing;
  std::array<std::optional<SyscallCounts>, 3> calls;
  const Timing& Of(Side side) const { return timing[static_cast<size_t>(side)]; }
};

struct SizeFigures {
  std::string group;
  int size = 0;
  std::string load;
  std::vector<StatementFigures> statements;
  // The pointer leads into statements and holds only while that vector is unchanged; null means
  // that the statement was not run at this size.
  const StatementFigures* Find(const std::string& name) const {
    for (const StatementFigures& s : statements)
      if (s.name == name) return &s;
    return nullptr;
  }
};

// Gives Linux's load figures over 1, 5 and 15 minutes; high ones hint that other work may have
// disturbed the times.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// 0 stands for "no ratio", which Number prints as a dash; 3 ms against SQLite's 2 ms gives 1.5.
double Ratio(const Timing& engine, const Timing& sqlite) {
  return engine.finished && sqlite.finished && sqlite.cpu > 0 ? engine.cpu / sqlite.cpu : 0;
}

std::string Millis(const Timing& t) {
  if (!t.finished) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", t.cpu * 1e3);
  return text;
}

// Callers pass 0 for a figure they do not have. format must take exactly one double.
std::string Number(double value, const char* format) {
  if (value <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Calls(const std::optional<SyscallCounts>& calls) {
  return calls ? std::to_string(Total(*calls)) : std::string("-");
}

// counted is false when counting was not asked for or the counter could not be opened; missing
// counts then show only as dashes, without a line for each side that lacks them.
void PrintSize(const SizeFigures& size, const MeasureSettings& settings, bool counted) {
  std::printf("\n%s, %d %s (load average %s at the start)\n", size.group.c_str(), size.size,
              size.group == "items" ? "rows" : "entries per kind", size.load.c_str());
  std::printf("%-20s %11s %11s %11s %8s %8s %6s %9s %9s %9s | %7s %7s %7s\n", "statement", "sqlite ms", "shared ms",
              "locks ms", "shared", "locks", "lock", "sqlite", "shared", "locks", "calls", "calls", "calls");
  std::printf("%-20s %11s %11s %11s %8s %8s %6s %9s %9s %9s | %7s %7s %7s\n", "", "cpu", "cpu", "cpu", "ratio",
              "ratio", "share", "wall ms", "wall ms", "wall ms", "sqlite", "shared", "locks");
  for (const StatementFigures& s : size.statements) {
    const Timing& q = s.Of(Side::kSqlite);
    const Timing& e = s.Of(Side::kShared);
    const Timing& l = s.Of(Side::kLocks);
    std::string share = "-";
    // The part of the shared run's CPU that is saved by locking the tables once: 10 ms shared and
    // 7 ms locked give 100 * (1 - 0.7) = 30%. It is negative when the locked run took longer.
    if (e.finished && l.finished && e.cpu > 0) share = std::to_string(std::lround(100 * (1 - l.cpu / e.cpu))) + "%";
    std::printf("%-20s %11s %11s %11s %8s %8s %6s %9s %9s %9s | %7s %7s %7s\n", s.name.c_str(), Millis(q).c_str(),
                Millis(e).c_str(), Millis(l).c_str(), Number(Ratio(e, q), "%.2f").c_str(),
                Number(Ratio(l, q), "%.2f").c_str(), share.c_str(),
                Number(q.finished ? q.wall * 1e3 : 0, "%.3f").c_str(), Number(e.finished ? e.wall * 1e3 : 0, "%.3f").c_str(),
                Number(l.finished ? l.wall * 1e3 : 0, "%.3f").c_str(), Calls(s.calls[0]).c_str(),
                Calls(s.calls[1]).c_str(), Calls(s.calls[2]).c_str());
  }
  for (const StatementFigures& s : size.statements)
    for (Side side : kSides) {
      if (!s.Of(side).finished)
        std::printf("  %s (%s) did not finish within %.0f s\n", s.name.c_str(), SideName(side), settings.limitSeconds);
      else if (counted && !s.calls[static_cast<size_t>(side)])
        std::printf("  %s (%s): its system calls were not counted (the counted run passed %.0f s)\n", s.name.c_str(),
                    SideName(side), settings.limitSeconds);
    }
  bool any = false;
  for (const StatementFigures& s : size.statements)
    for (Side side : kSides)
      if (const auto& calls = s.calls[static_cast<size_t>(side)]) {
        // The heading waits for the first side that has counts, so it is left out when there are
        // none.
        if (!any) std::printf("system calls a statement, by kind:\n");
        any = true;
        std::printf("  %-20s %-6s %s\n", s.name.c_str(), SideName(side), Describe(*calls).c_str());
      }
  std::fflush(stdout);
}

// Growth of each engine side's CPU per statement from the smallest to the
// largest size of a group, divided by SQLite's.
void PrintGrowth(const std::vector<SizeFigures>& all, const std::string& group) {
  const SizeFigures* small = nullptr;
  const SizeFigures* large = nullptr;
  for (const SizeFigures& s : all) {
    if (s.group != group) continue;
    if (!small || s.size < small->size) small = &s;
    if (!large || s.size > large->size) large = &s;
  }
  // Nothing to compare: the group was not run, or it has a single size.
  if (!small || small == large) return;
  std::printf("\ngrowth from %d to %d (%s): engine growth / SQLite growth, CPU\n", small->size, large->size,
              group.c_str());
  std::printf("%-20s %8s %8s %12s\n", "statement", "shared", "locks", "sqlite x");
  for (const StatementFigures& at : large->statements) {
    const StatementFigures* before = small->Find(at.name);
    if (!before) continue;
    // If the engine goes from 2 to 30 ms it grows 15 times; if SQLite goes from 4 to 40 ms it
    // grows 10 times, and the figure is 1.50. Above 1 the engine scales worse than SQLite. "n/f"
    // marks a side that did not finish at the largest size; other gaps give a dash.
    auto growth = [&](Side side) -> std::string {
      const Timing& e0 = before->Of(side);
      const Timing& e1 = at.Of(side);
      const Timing& q0 = before->Of(Side::kSqlite);
      const Timing& q1 = at.Of(Side::kSqlite);
      if (!e1.finished) return "n/f";
      if (!e0.finished || !q0.finished || !q1.finished || e0.cpu <= 0 || q0.cpu <= 0 || q1.cpu <= 0) return "-";
      const double growth = (e1.cpu / e0.cpu) / (q1.cpu / q0.cpu);
      // Small figures get a third decimal, since 0.042 would otherwise print as 0.04.
      return Number(growth, growth < 0.1 ? "%.3f" : "%.2f");
    };
    const Timing& q0 = before->Of(Side::kSqlite);
    const Timing& q1 = at.Of(Side::kSqlite);
    std::printf("%-20s %8s %8s %12s\n", at.name.c_str(), growth(Side::kShared).c_str(), growth(Side::kLocks).c_str(),
                Number(q0.finished && q1.finished && q0.cpu > 0 ? q1.cpu / q0.cpu : 0, "%.1f").c_str());
  }
  std::fflush(stdout);
}

bool Wanted(const Options& o, const std::string& name) {
  return o.only.empty() || std::find(o.only.begin(), o.only.end(), name) != o.only.end();
}

// Every statement of catalog on every side over place, timed; an answer that
// differs from SQLite's stops the run. Then, when asked, each one's system
// calls (apart, since the counter slows every system call while it is open).
SizeFigures RunCatalog(const Options& o, const Catalog& catalog, const Place& place, int size) {
  SizeFigures figures;
  figures.group = catalog.group;
  figures.size = size;
  figures.load = LoadAverage();
  for (const Statement& s : catalog.statements) {
    if (!Wanted(o, s.name)) continue;
    StatementFigures f;
    f.name = s.name;
    for (Side side : kSides) {
      std::fprintf(stderr, "  %s %d %s %s...", catalog.group.c_str(), size, s.name.c_str(), SideName(side));
      // kSides starts with SQLite, so its answer is already there when the engine's sides are
      // compared below. In another order the reference would still be unfinished and the
      // comparison would be skipped.
      const Timing& t = f.timing[static_cast<size_t>(side)] = MeasureStatement(side, place, catalog, s, o.measure);
      const Timing& reference = f.Of(Side::kSqlite);
      std::fprintf(stderr, t.finished ? " %.3f ms cpu\n" : " over the limit\n", t.cpu * 1e3);
      if (side != Side::kSqlite && t.finished && reference.finished && !(t.answer == reference.answer))
        throw std::runtime_error(s.name + " (" + SideName(side) + "): the engine answered " + t.answer.Describe() +
                                 ", SQLite " + reference.answer.Describe());
    }
    figures.statements.push_back(std::move(f));
  }
  bool counted = false;
  if (o.syscalls) {
    std::string why;
    // Held open for the whole loop, as CountStatement requires, and released at the end of this
    // block before the table is printed, hence the note on stderr below. If it cannot be opened,
    // the times are still printed and the counts show as dashes.
    const std::unique_ptr<SyscallCounter> registration = SyscallCounter::Open(why);
    if (!registration) std::fprintf(stderr, "sql_bench: system calls not counted: %s\n", why.c_str());
    for (StatementFigures& f : figures.statements) {
      if (!registration) break;
      std::fprintf(stderr, "  %s %d %s: counting system calls\n", catalog.group.c_str(), size, f.name.c_str());
      // A side that passed the limit when it was timed is not run again here, where it would
      // probably only use up the limit once more.
      for (Side side : kSides)
        if (f.Of(side).finished)
          f.calls[static_cast<size_t>(side)] =
              CountStatement(side, place, catalog, catalog.Find(f.name), o.measure.limitSeconds);
    }
    counted = registration != nullptr;
    if (counted) std::fprintf(stderr, "  (closing the system call counters takes a while)\n");
  }
  PrintSize(figures, o.measure, counted);
  return figures;
}

std::string TemporaryDirectory() {
  // mkdtemp writes the final name over the six X's in the string's own buffer, so pattern then
  // holds the path.
  std::string pattern = (std::filesystem::temp_directory_path() / "sql_bench.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  return pattern;
}

// The tables of one group and size in folder: made by make, or those an
// earlier run finished there when reuse is set.
Place PreparePlace(const std::string& folder, const std::string& tables, const std::string& database, bool reuse,
                   const std::function<void(const Place&)>& make) {
  const Place place{folder + "/" + tables, folder + "/" + database, folder + "/work"};
  const std::string ready = folder + "/ready";
  // Reuse goes by this marker alone. The callers put the size into the folder's name, but the seed
  // is not checked, so --seed has no effect on tables that are taken over.
  if (reuse && std::filesystem::exists(ready)) return place;
  // Without reuse, everything an earlier run left in this folder is deleted, also under --dir.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(place.tables);
  std::filesystem::create_directories(place.work);
  make(place);
  // Written last: a make that throws or is killed leaves no marker, and the next run with --reuse
  // builds the tables afresh.
  std::ofstream(ready) << "made\n";
  return place;
}

int RunBenchmark(const Options& o) {
  const bool temporary = o.directory.empty();
  const std::string base = temporary ? TemporaryDirectory() : o.directory;
  int code = 0;
  try {
    // The engine and the SQL services start here, once, before any fork: the children of InChild
    // start neither and use what they inherit. The object ends with the try block, before the
    // temporary directory is removed.
    EngineRunning engine;
    InitializeSqlServices();
    SetDurability(drOff);
    std::vector<SizeFigures> all;
    for (int rows : o.rows) {
      const std::string folder = base + "/items" + std::to_string(rows);
      const Place place = PreparePlace(folder, "tables", "items.db", o.reuse, [&](const Place& p) {
        std::fprintf(stderr, "making the item tables of %d rows...\n", rows);
        MakeItemTables(p.tables, p.database, rows, o.seed);
      });
      all.push_back(RunCatalog(o, ItemCatalog(rows), place, rows));
      // Frees the disk before the next size's tables are made; a directory given by --dir keeps
      // them all.
      if (temporary) std::filesystem::remove_all(folder);
    }
    for (int entries : o.journal) {
      const std::string folder = base + "/journal" + std::to_string(entries);
      const Place place = PreparePlace(folder, "data", "journal.db", o.reuse, [&](const Place& p) {
        std::fprintf(stderr, "filling a journal of %d entries per kind...\n", entries);
        // MakeJournal is given folder, while the copy reads p.tables, which is folder/data, so the
        // journal's tables have to end up there.
        journal_sql::MakeJournal(folder, entries);
        CopyTablesToSqlite(p.tables, {"type1", "type2", "type3", "type4", "defaults"}, p.database);
      });
      all.push_back(RunCatalog(o, JournalCatalog(), place, entries));
      if (temporary) std::filesystem::remove_all(folder);
    }
    // The list holds the sizes of both groups; each call picks out its own and prints nothing when
    // the group has fewer than two sizes.
    PrintGrowth(all, "items");
    PrintGrowth(all, "journal");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sql_bench: %s\n", e.what());
    code = 1;
  }
  // Reached after a failed run too, since the catch above only reports the error and sets the
  // code.
  if (temporary) std::filesystem::remove_all(base);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--large] [--rows=N,...] [--journal=N,...|none] [--trials=N] [--limit=SECONDS] "
                 "[--seed=N] [--dir=PATH [--reuse]] [--only=NAME,...] [--no-syscalls] [--once]\n",
                 argv[0]);
    // Refused options end with 2, so that a script can tell them from a run that failed, which
    // ends with 1.
    return 2;
  }
  return RunBenchmark(options);
}
