/*
 * Runs the same workloads on the engine and on SQLite and reports time, heap and system calls per
 * row. RunWorkloads draws the data, describes each workload as a Step and passes it to RunPair,
 * which has Measure run both sides in turn and checks that they did the same work. The bulk insert
 * must come first: the table it leaves is saved on both sides, and later steps start from that
 * copy unless they make their own.
 */
#include "bench/bench_harness.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "bench/engine_side.h"
#include "bench/file_calls.h"
#include "bench/sqlite_side.h"
#include "engine/blob/blob_file.h"
#include "engine/index/index_file.h"
#include "engine/table/data_file.h"

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSingleInserts = 2000;
constexpr int kLookups = 100000;
constexpr int kDeletes = 10000;
constexpr int kOpens = 1000;
constexpr int kDurableWrites = 200;  // each waits for the disk several times
constexpr int kWalkRowsAtLeast = 100000;  // small tables are walked again until this many rows
constexpr int kIndexLists = 4;            // the three indexes and the deleted-records index
constexpr int kBitmaps = 6;               // cursor, range, not-deleted, filter and two scratch

// Read and write system calls of this process so far (the kernel's count,
// so SQLite's calls are counted as the engine's are); 0 when unknown.
int64_t IoCalls() {
  // If the file cannot be opened, the loop never starts and the total stays 0.
  std::ifstream io("/proc/self/io");
  std::string name;
  int64_t value = 0, total = 0;
  while (io >> name >> value)
    if (name == "syscr:" || name == "syscw:") total += value;
  return total;
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Most steps are written as positional lists, so a new field belongs at the end; one put in
// between would shift the flags after it.
struct Step {
  std::string name;
  bool paired = true;
  bool restore = true;     // the saved table put back first
  bool exclusive = false;
  bool write = false;      // Close timed with the work
  bool opensItself = false;
  int repeats = 1;
  std::function<Work(BenchSide&)> body;
  std::function<void(BenchSide&)> prepare = nullptr;  // untimed, before each run
  bool durable = false;  // durability full against synchronous=FULL
};

// One run of one side. The row count and checksum in work are compared between the sides; calls
// comes from FileCallCount and is used for the engine.
struct Measured {
  SideFigures figures;
  Work work;
  int64_t calls = 0;
};

Measured Measure(BenchSide& side, const Step& step) {
  side.SetDurable(step.durable);
  // Restoring and preparing come before the counters and the clock start, so their cost is left
  // out of the figures.
  if (step.restore) side.RestoreTable();
  if (step.prepare) step.prepare(side);
  Measured m;
  // Reset before Open, so the peak includes what opening allocates.
  side.ResetMemory();
  if (!step.opensItself) side.Open(step.exclusive);
  FileCallCount calls;
  const int64_t ioCalls = IoCalls();
  const Clock::time_point start = Clock::now();
  // Repeats add up, so the figures divide by all rows visited: 3 walks of 30000 rows count as
  // 90000.
  for (int r = 0; r < step.repeats; ++r) {
    Work w = step.body(side);
    m.work.rows += w.rows;
    m.work.checksum += w.checksum;
  }
  Clock::time_point end = Clock::now();
  if (!step.opensItself) side.Close();
  // For writes the end is taken again after Close, so work put off until closing is charged to
  // them. The call counts below include Close for reads as well.
  if (step.write) end = Clock::now();
  m.calls = calls.Calls();
  const int64_t io = IoCalls() - ioCalls;
  m.figures.heapPeak = side.MemoryPeak();
  m.figures.rows = m.work.rows;
  m.figures.nanosPerRow = m.work.rows > 0 ? Seconds(start, end) * 1e9 / static_cast<double>(m.work.rows) : 0;
  m.figures.ioCallsPerRow = m.work.rows > 0 ? static_cast<double>(io) / static_cast<double>(m.work.rows) : 0;
  return m;
}

// The best of trials runs of each side, the two sides taking turns.
WorkloadFigures RunPair(BenchSide& engine, BenchSide& sqlite, const Step& step, int rows, int trials) {
  Measured e, s;
  for (int trial = 0; trial < trials; ++trial) {
    Measured te = Measure(engine, step);
    Measured ts = Measure(sqlite, step);
    // A difference in rows or checksum stops the whole run, since times for different work cannot
    // be compared.
    if (te.work.rows != ts.work.rows || te.work.checksum != ts.work.checksum)
      throw std::runtime_error(step.name + ": the engine visited " + std::to_string(te.work.rows) +
                               " rows, SQLite " + std::to_string(ts.work.rows) + " (or other rows)");
    // The first trial is taken regardless, because the empty Measured has 0 ns and no run would
    // beat it. The best runs of the two sides may come from different trials.
    if (trial == 0 || te.figures.nanosPerRow < e.figures.nanosPerRow) e = te;
    if (trial == 0 || ts.figures.nanosPerRow < s.figures.nanosPerRow) s = ts;
  }
  WorkloadFigures w;
  w.name = step.name;
  w.paired = step.paired;
  w.durable = step.durable;
  w.engine = e.figures;
  w.sqlite = s.figures;
  w.engineCallsPerRow = e.work.rows > 0 ? static_cast<double>(e.calls) / static_cast<double>(e.work.rows) : 0;
  std::cerr << "  " << rows << " rows  " << step.name << ": engine " << w.engine.nanosPerRow << " ns/row, sqlite "
            << w.sqlite.nanosPerRow << " ns/row, ratio " << w.Ratio() << "\n";
  return w;
}

}  // namespace

// The pointer leads into workloads and is valid until that vector changes; null means no workload
// has the name.
const WorkloadFigures* SizeFigures::Find(const std::string& name) const {
  for (const WorkloadFigures& w : workloads)
    if (w.name == name) return &w;
  return nullptr;
}

int64_t EngineHeapAllowance(int rows) {
  const int64_t pages = static_cast<int64_t>(TIndexFile::BudgetBytes(kIndexLists));
  // One bit a row, with room for the single inserts: 10000 rows give 12000 / 8 + 1 = 1501 bytes,
  // and six bitmaps 9006.
  const int64_t bitmap = (int64_t{rows} + kSingleInserts) / 8 + 1;
  return int64_t{kRecordCacheBytes} + kBlockCacheBytes + pages + kBitmaps * bitmap;
}

SizeFigures RunWorkloads(const std::string& directory, int rows, uint64_t seed, int trials,
                         const std::vector<std::string>& only) {
  // Whatever the directory held is deleted, here and again at the end, so it must be one that can
  // be lost.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory + "/engine");
  std::filesystem::create_directories(directory + "/sqlite");
  EngineSide engine(directory + "/engine");
  SqliteSide sqlite(directory + "/sqlite");

  // All data is drawn before any workload runs, so the choice in only does not change the rows or
  // numbers used.
  RowGenerator generator(seed);
  const std::vector<BenchRow> data = generator.Rows(1, rows);
  const std::vector<BenchRow> extra = generator.Rows(rows + 1, kSingleInserts);
  const std::vector<int32_t> lookupIds = generator.Ids(rows, kLookups);
  const std::vector<int32_t> deleteIds = generator.DistinctIds(rows, kDeletes);
  // With a span of 300 days the range would begin 100 days in and end at day 129, both counted,
  // which makes 30.
  const int32_t low = kFirstDay + kDaySpan / 3;
  const int32_t high = low + kDaySpan / 10 - 1;  // a tenth of the days
  // Whole division: 1000 rows are walked 100 times, 30000 rows 3 times, and 200000 rows give 0,
  // raised to 1. rows must not be 0.
  const int walks = std::max(1, kWalkRowsAtLeast / rows);

  SizeFigures figures;
  figures.rows = rows;
  auto run = [&](const Step& step) {
    // The bulk insert runs even when only leaves it out, because the other steps need its table.
    if (step.name != "bulk_insert" && !only.empty() && std::find(only.begin(), only.end(), step.name) == only.end())
      return;
    figures.workloads.push_back(RunPair(engine, sqlite, step, rows, trials));
  };

  // Nothing is saved yet, so restore is off, and prepare creates the table anew before each trial.
  Step bulk{"bulk_insert", true, false, true, true, false, 1, [&](BenchSide& s) { return s.BulkInsert(data); }};
  bulk.prepare = [](BenchSide& s) { s.CreateTable(); };
  run(bulk);
  // The last trial left a filled, closed table on each side; this is the copy RestoreTable puts
  // back.
  engine.SaveTable();
  sqlite.SaveTable();

  run({"single_insert", true, true, false, true, false, 1, [&](BenchSide& s) { return s.SingleInserts(extra); }});
  for (bool exclusive : {false, true})
    run({exclusive ? "lookup_exclusive" : "lookup_shared", true, true, exclusive, false, false, 1,
         [&](BenchSide& s) { return s.Lookups(lookupIds); }});
  // The shared walks are recorded with paired false, the exclusive ones with true.
  for (bool exclusive : {true, false})
    run({exclusive ? "name_walk" : "name_walk_shared", exclusive, true, exclusive, false, false, walks,
         [&](BenchSide& s) { return s.NameWalk(); }});
  for (bool exclusive : {true, false})
    run({exclusive ? "date_walk" : "date_walk_shared", exclusive, true, exclusive, false, false, walks,
         [&](BenchSide& s) { return s.DateWalk(low, high); }});
  for (bool exclusive : {false, true})
    run({exclusive ? "delete_exclusive" : "delete_shared", true, true, exclusive, true, false, 1,
         [&](BenchSide& s) { return s.Deletes(deleteIds); }});
  // The body opens and closes the table itself, so Measure does neither and the opening falls
  // inside the timing.
  run({"open_first_close", true, true, false, false, true, 1, [&](BenchSide& s) { return s.OpenFirstClose(kOpens); }});

  // The same writes forced to the disk on both sides: what the promise of
  // old-or-new across a power cut costs.
  const std::vector<BenchRow> durableExtra(extra.begin(), extra.begin() + kDurableWrites);
  // The slice ends with deleteIds if that holds fewer than 200 numbers; going past its end would
  // be undefined.
  const std::vector<int32_t> durableDeletes(deleteIds.begin(), deleteIds.begin() + std::min<size_t>(kDurableWrites, deleteIds.size()));
  Step single{"single_insert_full", true, true, false, true, false, 1,
              [&](BenchSide& s) { return s.SingleInserts(durableExtra); }};
  single.durable = true;
  run(single);
  Step deletes{"delete_shared_full", true, true, false, true, false, 1,
               [&](BenchSide& s) { return s.Deletes(durableDeletes); }};
  deletes.durable = true;
  run(deletes);
  // The copy keeps prepare and restore, so this step also fills a new table and needs no saved
  // one.
  Step bulkFull = bulk;
  bulkFull.name = "bulk_insert_full";
  bulkFull.durable = true;
  run(bulkFull);

  // Both sides are closed before their files are removed.
  engine.Close();
  sqlite.Close();
  engine.SetDurable(false);  // what runs after the workloads measures its own
  std::filesystem::remove_all(directory);
  return figures;
}

}  // namespace bench
