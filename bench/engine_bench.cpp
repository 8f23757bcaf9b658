// The engine against SQLite on the same work. Prints a table per table
// size, then one "ratio NAME VALUE" line per paired workload (engine time /
// SQLite time at 100,000 rows, writes forced to nothing on either side), one
// "durable_ratio NAME VALUE" line per workload whose writes are forced to
// the disk on both sides, and "info NAME VALUE" lines that explain them.
//
//   engine_bench [--large] [--rows=N,N,...] [--trials=N] [--seed=N] [--dir=PATH]
//                [--only=NAME,...]
//
// --large adds 1,000,000 rows to the default 10,000 and 100,000; each
// figure is the best of --trials runs (3). Last, the repair of 10,000 rows
// with a 50 KB memo each (--only=repair for it alone).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/blob_save.h"
#include "bench/bench_harness.h"
#include "bench/repair_figure.h"
#include "bench/sqlite_side.h"
#include "engine/file_session.h"
#include "support/engine_running.h"

namespace {

using bench::SizeFigures;
using bench::WorkloadFigures;

constexpr int kRatioRows = 100000;

struct Options {
  std::vector<int> sizes{10000, 100000};
  uint64_t seed = 20240601;
  int trials = 3;
  std::string directory;
  std::vector<std::string> only;  // workloads to run; empty: all
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--large") {
      options.sizes.push_back(1000000);
    } else if (arg.rfind("--rows=", 0) == 0) {
      options.sizes.clear();
      std::stringstream list(arg.substr(7));
      for (std::string item; std::getline(list, item, ',');) {
        const int n = std::atoi(item.c_str());
        if (n < 1) return false;
        options.sizes.push_back(n);
      }
    } else if (arg.rfind("--trials=", 0) == 0) {
      options.trials = std::atoi(arg.c_str() + 9);
      if (options.trials < 1) return false;
    } else if (arg.rfind("--seed=", 0) == 0) {
      options.seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
    } else if (arg.rfind("--only=", 0) == 0) {
      std::stringstream list(arg.substr(7));
      for (std::string item; std::getline(list, item, ',');) options.only.push_back(item);
    } else if (arg.rfind("--dir=", 0) == 0) {
      options.directory = arg.substr(6);
    } else {
      return false;
    }
  }
  return !options.sizes.empty();
}

void PrintTable(const SizeFigures& size) {
  std::printf("\n%d rows\n", size.rows);
  std::printf("%-18s %12s %12s %7s %10s %10s %10s %12s %12s\n", "workload", "engine ns", "sqlite ns", "ratio",
              "calls/row", "engine io", "sqlite io", "engine heap", "sqlite heap");
  for (const WorkloadFigures& w : size.workloads)
    std::printf("%-18s %12.0f %12.0f %7.2f %10.2f %10.2f %10.2f %12lld %12lld\n", w.name.c_str(),
                w.engine.nanosPerRow, w.sqlite.nanosPerRow, w.Ratio(), w.engineCallsPerRow, w.engine.ioCallsPerRow,
                w.sqlite.ioCallsPerRow, static_cast<long long>(w.engine.heapPeak),
                static_cast<long long>(w.sqlite.heapPeak));
}

// The size the ratio lines come from: 100,000 rows, else the largest run.
const SizeFigures& RatioSize(const std::vector<SizeFigures>& all) {
  const SizeFigures* best = &all.front();
  for (const SizeFigures& s : all) {
    if (s.rows == kRatioRows) return s;
    if (s.rows > best->rows) best = &s;
  }
  return *best;
}

void PrintClosingLines(const std::vector<SizeFigures>& all) {
  const SizeFigures& at = RatioSize(all);
  std::printf("\n");
  for (const WorkloadFigures& w : at.workloads)
    if (w.paired && !w.durable) std::printf("ratio %s %.3f\n", w.name.c_str(), w.Ratio());
  // Durable writes (full against synchronous=FULL) have an aim of their own.
  for (const WorkloadFigures& w : at.workloads)
    if (w.durable) std::printf("durable_ratio %s %.3f\n", w.name.c_str(), w.Ratio());
  std::printf("info rows %d\n", at.rows);
  for (const WorkloadFigures& w : at.workloads) {
    if (w.paired) continue;
    std::printf("info %s_ratio %.3f\n", w.name.c_str(), w.Ratio());
    std::printf("info %s_calls_per_row %.2f\n", w.name.c_str(), w.engineCallsPerRow);
  }
  for (const WorkloadFigures& w : at.workloads) {
    std::printf("info io_calls_per_row_engine_%s %.2f\n", w.name.c_str(), w.engine.ioCallsPerRow);
    std::printf("info io_calls_per_row_sqlite_%s %.2f\n", w.name.c_str(), w.sqlite.ioCallsPerRow);
  }
  std::printf("info sqlite_cache_size -1024\n");
  std::printf("info sqlite_default_cache_size %d\n", bench::SqliteSide::DefaultCacheSize());
  const long long allowance = static_cast<long long>(bench::EngineHeapAllowance(at.rows));
  std::printf("info engine_cache_and_bitmap_bytes %lld\n", allowance);
  for (const WorkloadFigures& w : at.workloads) {
    std::printf("info heap_engine_%s %lld\n", w.name.c_str(), static_cast<long long>(w.engine.heapPeak));
    std::printf("info heap_allowed_%s %lld\n", w.name.c_str(),
                static_cast<long long>(w.sqlite.heapPeak) + allowance);
  }
  // Growth from the smallest to the largest size: the engine's growth of
  // time per row divided by SQLite's.
  const SizeFigures* small = &all.front();
  const SizeFigures* large = &all.front();
  for (const SizeFigures& s : all) {
    if (s.rows < small->rows) small = &s;
    if (s.rows > large->rows) large = &s;
  }
  if (small == large) return;
  std::printf("info growth_from %d\ninfo growth_to %d\n", small->rows, large->rows);
  for (const WorkloadFigures& w : large->workloads) {
    const WorkloadFigures* before = small->Find(w.name);
    if (!before || before->engine.nanosPerRow <= 0 || before->sqlite.nanosPerRow <= 0 || w.sqlite.nanosPerRow <= 0)
      continue;
    const double engineGrowth = w.engine.nanosPerRow / before->engine.nanosPerRow;
    const double sqliteGrowth = w.sqlite.nanosPerRow / before->sqlite.nanosPerRow;
    std::printf("info growth_%s %.3f\n", w.name.c_str(), engineGrowth / sqliteGrowth);
  }
}

std::string TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "engine_bench.XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary directory");
  return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--large] [--rows=N,N,...] [--trials=N] [--seed=N] [--dir=PATH] [--only=NAME,...]\n",
                 argv[0]);
    return 2;
  }
  std::string directory;
  try {
    EngineRunning engine;
    SetDurability(drOff);  // the workloads ask for durability where they measure it
    directory = options.directory.empty() ? TemporaryDirectory() : options.directory;
    std::vector<SizeFigures> all;
    for (int rows : options.sizes) {
      all.push_back(bench::RunWorkloads(directory + "/" + std::to_string(rows), rows, options.seed, options.trials,
                                       options.only));
      PrintTable(all.back());
      std::fflush(stdout);
    }
    PrintClosingLines(all);
    // A memo saved in 1 MiB pieces: linear in its size (best of the trials).
    for (int megabytes : {1, 10, 100}) {
      double best = 0;
      for (int trial = 0; trial < std::max(options.trials, 1); ++trial) {
        const double millis = bench::BlobSaveMillis(directory + "/blobs", megabytes);
        if (trial == 0 || millis < best) best = millis;
      }
      std::printf("info blob_save_ms_%dmb %.1f\n", megabytes, best);
    }
    // What a start that repairs its tables waits for: 10,000 rows, 50 KB each.
    if (options.only.empty() || std::find(options.only.begin(), options.only.end(), "repair") != options.only.end())
      std::printf("info repair_ms_10000_rows_50KB_memos %.1f\n",
                  bench::RepairMilliseconds(directory + "/repair", 10000, 50000, options.trials));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "engine_bench: %s\n", e.what());
    if (!directory.empty()) std::filesystem::remove_all(directory);
    return 1;
  }
  if (options.directory.empty()) std::filesystem::remove_all(directory);
  return 0;
}
