// The rows both sides of the benchmark store, from one seeded generator:
// id 1, 2, 3, ... in order; a 40-letter name of mixed case; a day number
// spread over ten years; a 200-byte memo.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bench {

inline constexpr int kNameLength = 40;
inline constexpr int kMemoLength = 200;
inline constexpr int32_t kFirstDay = 730120;  // 2000-01-01 as a day number from 0001-01-01
inline constexpr int32_t kDaySpan = 3650;

struct BenchRow {
  int32_t id = 0;
  std::string name;
  int32_t day = 0;
  std::string memo;
};

class RowGenerator {
 public:
  explicit RowGenerator(uint64_t seed) : rng_(seed) {}
  // The row with this id (ids are asked for in order).
  BenchRow Next(int32_t id);
  // count rows with ids first, first + 1, ...
  std::vector<BenchRow> Rows(int32_t first, int count);
  // count ids drawn from 1..highest, each at most once (count <= highest).
  std::vector<int32_t> DistinctIds(int32_t highest, int count);
  // count ids drawn from 1..highest with repeats.
  std::vector<int32_t> Ids(int32_t highest, int count);

 private:
  std::mt19937_64 rng_;
};

}  // namespace bench
