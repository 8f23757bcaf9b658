// Runs every workload on both sides for one table size (the writing ones
// also durable: "_full", forced to the disk on both sides) and keeps the
// figures: time per row of each side, the engine's file-layer calls per
// row, both sides' read and write system calls per row and both sides'
// heap high-water. A workload whose two sides read
// different rows is an error (the benchmark would compare unlike work).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_side.h"

namespace bench {

struct SideFigures {
  double nanosPerRow = 0;
  int64_t rows = 0;
  int64_t heapPeak = 0;
  double ioCallsPerRow = 0;  // read and write system calls of the process, per row
};

struct WorkloadFigures {
  std::string name;
  bool paired = true;  // false: reported as info only (shared walks)
  bool durable = false;  // writes forced to the disk on both sides
  SideFigures engine;
  SideFigures sqlite;
  double engineCallsPerRow = 0;  // reads, writes, locks, unlocks, truncates, syncs
  double Ratio() const { return sqlite.nanosPerRow > 0 ? engine.nanosPerRow / sqlite.nanosPerRow : 0; }
};

struct SizeFigures {
  int rows = 0;
  std::vector<WorkloadFigures> workloads;
  const WorkloadFigures* Find(const std::string& name) const;
};

// The workloads on tables of rows rows, the files in directory (emptied
// first); each side's time is the best of trials runs, its heap that of
// the same run. Progress goes to stderr. A non-empty only list runs just
// the workloads it names (the bulk insert always runs: it makes the table).
SizeFigures RunWorkloads(const std::string& directory, int rows, uint64_t seed, int trials,
                         const std::vector<std::string>& only = {});

// Heap the engine may use beyond SQLite's high-water on a table of rows
// rows: its record, page and BLOB-block cache bounds and its record bitmaps.
int64_t EngineHeapAllowance(int rows);

}  // namespace bench
