// The engine side: the table bench.DAT (with .IDX and .BLB) of
//   1 id    Integer, the primary index
//   2 name  String(40), "ByName": non-unique, case-insensitive
//   3 d     Date, "ByDate": non-unique
//   4 memo  memo BLOB
// driven through TDataFile. The date walk is a cursor filter
// d BETWEEN low AND high, which the filter optimiser serves from "ByDate".
//
// Ownership: the side owns its cursor while open. Memory is the heap the
// engine allocates between ResetMemory and MemoryPeak (heap_counter.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_side.h"
#include "bench/heap_counter.h"

class TDataFile;

namespace bench {

class EngineSide : public BenchSide {
 public:
  explicit EngineSide(std::string directory);
  ~EngineSide() override;

  void CreateTable() override;
  void SaveTable() override;
  void RestoreTable() override;
  void SetDurable(bool durable) override;
  void Open(bool exclusive) override;
  void Close() override;
  Work BulkInsert(const std::vector<BenchRow>& rows) override;
  Work SingleInserts(const std::vector<BenchRow>& rows) override;
  Work Lookups(const std::vector<int32_t>& ids) override;
  Work NameWalk() override;
  Work DateWalk(int32_t low, int32_t high) override;
  Work Deletes(const std::vector<int32_t>& ids) override;
  Work OpenFirstClose(int times) override;
  void ResetMemory() override;
  int64_t MemoryPeak() override;

 private:
  Work InsertAll(const std::vector<BenchRow>& rows);
  // Puts the cursor on the row with id under the primary index.
  bool Seek(int32_t id);
  uint64_t HashOf(const uint8_t* record);
  Work ReadToEnd();

  std::string directory_;
  std::unique_ptr<TDataFile> table_;
  std::vector<uint8_t> buffer_;
  std::vector<uint8_t> key_;
  std::optional<HeapCounting> counting_;
  int64_t memoryBase_ = 0;
};

}  // namespace bench
