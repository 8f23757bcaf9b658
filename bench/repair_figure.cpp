/*
 * Fills a table with rows that carry memos, then times its repair several times and keeps the
 * shortest. The writing side lives in an inner block and is gone before a repair takes the table
 * exclusively. Trials share one table, so each after the first repairs what the previous one left.
 */
#include "bench/repair_figure.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/bench_rows.h"
#include "bench/engine_side.h"
#include "engine/table/data_file.h"

namespace bench {

double RepairMilliseconds(const std::string& directory, int rows, int memoBytes, int trials) {
  std::filesystem::create_directories(directory);
  {
    EngineSide side(directory);
    side.CreateTable();
    side.Open(true);
    // In batches, so that the rows never hold the whole file in memory.
    constexpr int kBatch = 500;
    // With 1200 rows the batches are 1 to 500, 501 to 1000 and 1001 to 1200.
    for (int first = 1; first <= rows; first += kBatch) {
      std::vector<BenchRow> batch;
      for (int id = first; id < first + kBatch && id <= rows; ++id)
        batch.push_back({id, "Name" + std::to_string(id % 97), 36000 + id % 3650,
                         std::string(static_cast<size_t>(memoBytes), static_cast<char>('a' + id % 26))});
      (void)side.BulkInsert(batch);
    }
  }
  double best = 0;
  for (int trial = 0; trial < trials; ++trial) {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(directory + "/bench.DAT");
    const auto start = std::chrono::steady_clock::now();
    table.RepairTable();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The first trial replaces the initial 0, which no later time could beat; without trials the
    // result stays 0.
    best = trial == 0 ? ms : std::min(best, ms);
  }
  // Takes the whole directory, including files that were there before the call.
  std::filesystem::remove_all(directory);
  return best;
}

}  // namespace bench
