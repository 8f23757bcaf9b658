// A power cut at any write or sync of a write leaves the table, as the next
// process finds it, exactly as before or after that write: whatever the disk
// kept of what was not yet forced to it (any subset of the later writes, in
// any order, long ones torn at 512-byte sectors; the folder's names up to
// any change since its last sync). Each cut is drawn several times from
// fixed seeds; a failure names the point and the seed.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/file_session.h"
#include "old_or_new_fixture.h"
#include "support/file_faults/fault_injection.h"
#include "support/file_faults/power_cut.h"
#include "support/power_cuts.h"

namespace {

using namespace write_test;
namespace fault = platform::fault;
namespace power = platform::fault::power;
using Write = std::function<void(TDataFile&)>;

constexpr uint64_t kDraws = 2;  // per point

class PowerCut : public PowerCutTest {
 protected:

  // Runs write on the saved table (opened before the watch starts), the
  // power going at point cutAt (0: never), and closes it; true when the
  // power went.
  bool Run(int64_t cutAt, bool exclusive, const Write& write) {
    SetDurability(drFull);
    Reset();
    TDataFile t;
    Open(t, exclusive);
    power::Start(dir_.Path(""), cutAt);
    try {
      write(t);
      t.Close();
    } catch (const std::exception&) {
      // The power went: the process stops caring.
    }
    return power::WentOff();
  }

  // Cuts the power at every stride-th point of write (and its last) and
  // checks what the next open finds.
  void CutEverywhere(const std::map<int32_t, Row>& after, const Write& write, bool exclusive = false,
                     int64_t stride = 1) {
    testing_support::CutThePowerEverywhere([&](int64_t cutAt) { return Run(cutAt, exclusive, write); },
                                           [&](const std::string& where) {
                                             SetDurability(drOff);  // the look is not under test
                                             ExpectOneOf(after, where);
                                           },
                                           stride,
                                           kDraws);
  }

};

TEST_F(PowerCut, AnInsertIsOldOrNewWhereverThePowerGoes) {
  std::map<int32_t, Row> after = before_;
  after[100] = VersionOf(100, 0);
  CutEverywhere(after, [](TDataFile& t) { InsertRow(t, VersionOf(100, 0)); });
}

TEST_F(PowerCut, AModifyOfKeyAndMemoIsOldOrNewWhereverThePowerGoes) {
  std::map<int32_t, Row> after = before_;
  after[7] = VersionOf(7, 1);
  CutEverywhere(after, [](TDataFile& t) { ModifyRow(t, VersionOf(7, 1)); });
}

TEST_F(PowerCut, ADeleteWithAMemoIsOldOrNewWhereverThePowerGoes) {
  ASSERT_FALSE(before_[12].memo.empty());
  std::map<int32_t, Row> after = before_;
  after.erase(12);
  CutEverywhere(after, [](TDataFile& t) { DeleteRow(t, 12); });
}

TEST_F(PowerCut, AnExclusiveTableIsAsAtItsOpenOrAfterItsCloseWhereverThePowerGoes) {
  // Enough changes for the caches to write some before the close.
  std::map<int32_t, Row> after = before_;
  auto changes = [](TDataFile& t) {
    for (int32_t id = 200; id < 600; ++id) InsertRow(t, VersionOf(id, 0));
    for (int32_t id = 1; id <= 40; id += 3) ModifyRow(t, VersionOf(id, 2));
    for (int32_t id = 2; id <= 40; id += 5) DeleteRow(t, id);
  };
  for (int32_t id = 200; id < 600; ++id) after[id] = VersionOf(id, 0);
  for (int32_t id = 1; id <= 40; id += 3) after[id] = VersionOf(id, 2);
  for (int32_t id = 2; id <= 40; id += 5) after.erase(id);
  CutEverywhere(after, changes, true, 9);
}

// A sync that fails is a write that fails: nothing is reported done that
// the disk may not keep.
TEST_F(PowerCut, AWriteWhoseSyncFailsFailsAndLeavesTheTableAsBefore) {
  SetDurability(drFull);
  int failures = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 50);
    Reset();
    bool failed = false;
    int64_t injected = 0;
    {
      TDataFile t;
      Open(t);
      fault::ScopedFaults faults;
      fault::FailNth(fault::Op::kSync, n, EIO);
      try {
        InsertRow(t, VersionOf(100, 0));
      } catch (const EVarnelEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), ec::WriteError) << "sync " << n;
        failed = true;
      }
      injected = fault::Injected();
    }
    if (injected == 0) break;
    EXPECT_TRUE(failed) << "sync " << n << " failed, the insert did not";
    ++failures;
    ExpectOneOf(before_, "sync " + std::to_string(n) + " failing");
    if (HasFailure()) return;
  }
  EXPECT_GE(failures, 3);
}

}  // namespace
