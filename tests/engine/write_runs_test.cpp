// Writing in runs: entries in any order come out in file order, a run
// continues only while the next entry lies right behind the one before it,
// and a bounded run is cut into pieces.
#include "engine/write_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace {

using Runs = std::vector<std::vector<int64_t>>;

Runs RunsOf(std::vector<int64_t> positions, int64_t stride, size_t most) {
  Runs runs;
  WriteInRuns(positions, [](int64_t p) { return p; }, stride, most,
              [&](std::span<int64_t> run) { runs.emplace_back(run.begin(), run.end()); });
  return runs;
}

TEST(WriteInRuns, GroupsEntriesThatFollowOneAnotherInFileOrder) {
  struct Case {
    const char* name;
    std::vector<int64_t> positions;
    int64_t stride;
    size_t most;
    Runs runs;
  };
  const Case cases[] = {
      {"none", {}, 1, 64, {}},
      {"one", {7}, 1, 64, {{7}}},
      {"shuffled, with a gap", {4, 1, 3, 2, 9, 8}, 1, 64, {{1, 2, 3, 4}, {8, 9}}},
      {"pages: adjacent at the stride only", {8192, 4096, 16384, 12288, 24576}, 4096, SIZE_MAX,
       {{4096, 8192, 12288, 16384}, {24576}}},
      {"a bounded run in pieces", {1, 2, 3, 4, 5, 6, 7}, 1, 3, {{1, 2, 3}, {4, 5, 6}, {7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunsOf(c.positions, c.stride, c.most), c.runs);
  }
}

TEST(WriteInRuns, AFailedWriteOffersNoLaterRun) {
  std::vector<int64_t> positions{1, 2, 5, 9};
  Runs offered;
  EXPECT_THROW(WriteInRuns(positions, [](int64_t p) { return p; }, 1, 64,
                           [&](std::span<int64_t> run) {
                             offered.emplace_back(run.begin(), run.end());
                             if (run.front() == 5) throw std::runtime_error("write failed");
                           }),
               std::runtime_error);
  EXPECT_EQ(offered, (Runs{{1, 2}, {5}}));
}

}  // namespace
