/*
 * Draws the benchmark's rows and id lists from one random stream held by the generator, so each
 * result depends on the seed and on all draws made before it.
 */
#include "bench/bench_rows.h"

#include <algorithm>
#include <numeric>

namespace bench {

BenchRow RowGenerator::Next(int32_t id) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uniform_int_distribution<int> letter(0, 51);
  std::uniform_int_distribution<int> day(0, kDaySpan - 1);
  std::uniform_int_distribution<int> printable(32, 126);
  BenchRow row;
  row.id = id;
  row.name.resize(kNameLength);
  // Name, day and memo are drawn in this order; changing the order, or the number of draws, gives
  // other rows for the same seed.
  for (char& c : row.name) c = kLetters[letter(rng_)];
  row.day = kFirstDay + day(rng_);
  row.memo.resize(kMemoLength);
  for (char& c : row.memo) c = static_cast<char>(printable(rng_));
  return row;
}

std::vector<BenchRow> RowGenerator::Rows(int32_t first, int count) {
  std::vector<BenchRow> rows;
  rows.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) rows.push_back(Next(first + i));
  return rows;
}

std::vector<int32_t> RowGenerator::DistinctIds(int32_t highest, int count) {
  std::vector<int32_t> ids(static_cast<size_t>(highest));
  std::iota(ids.begin(), ids.end(), 1);
  std::shuffle(ids.begin(), ids.end(), rng_);
  // With highest 5 and count 2, the ids 1 to 5 are shuffled and the first two kept; min stops
  // resize from padding with zero ids.
  ids.resize(static_cast<size_t>(std::min(count, highest)));
  return ids;
}

std::vector<int32_t> RowGenerator::Ids(int32_t highest, int count) {
  std::uniform_int_distribution<int32_t> pick(1, highest);
  std::vector<int32_t> ids(static_cast<size_t>(count));
  for (int32_t& id : ids) id = pick(rng_);
  return ids;
}

}  // namespace bench
