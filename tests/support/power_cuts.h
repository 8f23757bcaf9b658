// Power cuts at every point of an operation, for tests on the power-cut
// watch of the file layer (file_faults/power_cut.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/file_faults/power_cut.h"

namespace testing_support {

// run(cutAt) puts the files back as before the operation, starts the watch
// on their folder with the power going at point cutAt (0: never), runs the
// operation and closes every file; it returns power::WentOff(). check(where)
// looks at the folder as the next process finds it. The operation runs once
// in full, then with the power cut at every stride-th point and at its
// last, each cut drawn `draws` times from fixed seeds named in where.
inline void CutThePowerEverywhere(const std::function<bool(int64_t)>& run,
                                  const std::function<void(const std::string&)>& check, int64_t stride,
                                  uint64_t draws) {
  namespace power = platform::fault::power;
  ASSERT_FALSE(run(0));
  const int64_t points = power::Points();
  power::Stop();
  check("no power cut");
  ASSERT_GT(points, 5);
  std::vector<int64_t> cuts;
  for (int64_t n = 1; n < points; n += stride) cuts.push_back(n);
  cuts.push_back(points);
  for (int64_t n : cuts) {
    for (uint64_t k = 0; k < draws; ++k) {
      ASSERT_TRUE(run(n)) << "point " << n;
      const std::string draw = power::Land(static_cast<uint64_t>(n) * 100 + k);
      check("power cut at point " + std::to_string(n) + " of " + std::to_string(points) + ", " + draw);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace testing_support
