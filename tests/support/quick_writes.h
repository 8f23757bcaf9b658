// The tests' writes do not wait for the disk: no test depends on what a
// power cut leaves but the power-cut tests, which ask for durability full
// themselves and watch its syncs in memory. Each test program whose tests
// write tables registers it by linking the quick_writes object
// (quick_writes.cpp).
#pragma once

#include <gtest/gtest.h>

#include "engine/file_session.h"

namespace testing_support {

class QuickWrites : public ::testing::Environment {
 public:
  void SetUp() override { SetDurability(drOff); }
  void TearDown() override { SetDurability(drFull); }
};

}  // namespace testing_support
