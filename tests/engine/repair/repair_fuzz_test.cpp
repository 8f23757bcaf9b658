// Replays seeded random mutations of a small table through the table fuzz
// target's body: every input ends in an engine error or a sound repaired
// table; a crash or a sanitizer report fails. Bounded by inputs and by time.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "fuzz/table_fuzz.h"
#include "support/temp_dir.h"

namespace {

TEST(RepairFuzzTest, RandomMutationsEndInAnErrorOrASoundTable) {
  EngineRunning engine;
  testing_support::TempDir dir;
  std::mt19937 random(20240611);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int inputs = 0;
  for (; inputs < 3000 && std::chrono::steady_clock::now() < deadline; ++inputs) {
    std::vector<uint8_t> input(4 + random() % 60);
    for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
    const std::string fault = table_fuzz::RunOne(input.data(), input.size(), dir.Path(""));
    ASSERT_EQ(fault, "") << "input " << inputs;
  }
  EXPECT_GT(inputs, 100);
}

}  // namespace
