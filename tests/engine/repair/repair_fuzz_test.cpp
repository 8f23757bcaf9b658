// Replays seeded random mutations of a small table through the table fuzz
// target's body: every input ends in an engine error or a sound repaired
// table; a crash or a sanitizer report fails. A fixed number of inputs.
#include <gtest/gtest.h>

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
  for (int inputs = 0; inputs < 1000; ++inputs) {
    std::vector<uint8_t> input(4 + random() % 60);
    for (uint8_t& byte : input) byte = static_cast<uint8_t>(random());
    const std::string fault = table_fuzz::RunOne(input.data(), input.size(), dir.Path(""));
    ASSERT_EQ(fault, "") << "input " << inputs;
  }
}

// Inputs the table fuzz target found (also kept as its seeds).
TEST(RepairFuzzTest, FoundInputsEndInAnErrorOrASoundTable) {
  EngineRunning engine;
  testing_support::TempDir dir;
  const char* const found[] = {
      "0f00a20f00b2ffffffff0000000000000000000000007a33fffeffff0004000000b2ffffffff0000",
      "0f00a20f0013ffffffff0000000000000000000000007a33fffeffff0000000000e0ffffffff2000",
  };
  for (const char* hex : found) {
    std::vector<uint8_t> input;
    for (const char* p = hex; p[0] && p[1]; p += 2) input.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    EXPECT_EQ(table_fuzz::RunOne(input.data(), input.size(), dir.Path("")), "") << hex;
  }
}

}  // namespace
