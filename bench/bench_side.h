// One side of the benchmark: a store (the engine or SQLite) that does the
// workloads on one table in a directory of its own. Every workload reads
// id, name and d of each row it visits and folds them into a checksum, so
// the two sides can be checked to have done the same work.
//
// Protocol, driven by the harness: Open, then one workload, then Close.
// Nothing but the workload is timed, except that a writing workload's Close
// (where an exclusive store writes what it kept) is timed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_rows.h"

namespace bench {

struct Work {
  int64_t rows = 0;       // rows visited or written
  uint64_t checksum = 0;  // of the rows read (0 for writes)
};

// Folds one row's id, name and day into a checksum (order does not matter).
inline uint64_t RowHash(int32_t id, const char* name, size_t nameLength, int32_t day) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < nameLength; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  return h + static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull +
         static_cast<uint64_t>(static_cast<uint32_t>(day));
}

class BenchSide {
 public:
  virtual ~BenchSide() = default;

  // An empty table in place of any earlier one.
  virtual void CreateTable() = 0;
  // Copies the table's files aside, and back over the table.
  virtual void SaveTable() = 0;
  virtual void RestoreTable() = 0;

  // durable: the writes that follow are forced to the disk (the engine's
  // durability full, SQLite's synchronous=FULL); otherwise neither forces
  // anything (off, synchronous=OFF).
  virtual void SetDurable(bool durable) = 0;
  virtual void Open(bool exclusive) = 0;
  virtual void Close() = 0;

  // Exclusive, one transaction: all rows in order.
  virtual Work BulkInsert(const std::vector<BenchRow>& rows) = 0;
  // Shared: each row a write of its own.
  virtual Work SingleInserts(const std::vector<BenchRow>& rows) = 0;
  virtual Work Lookups(const std::vector<int32_t>& ids) = 0;
  // Every row in case-insensitive name order.
  virtual Work NameWalk() = 0;
  // The rows whose day lies in [low, high].
  virtual Work DateWalk(int32_t low, int32_t high) = 0;
  virtual Work Deletes(const std::vector<int32_t>& ids) = 0;
  // times x: open shared, read the first row's id, close. Needs the table
  // closed. No checksum: which row comes first is each side's own choice.
  virtual Work OpenFirstClose(int times) = 0;

  // Heap high-water: reset before a workload, read after its Close.
  virtual void ResetMemory() = 0;
  virtual int64_t MemoryPeak() = 0;
};

}  // namespace bench
