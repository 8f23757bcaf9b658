// A power cut at any write or sync of a repair or a restructure leaves the
// table as before or after it: a repair's changes in place are journalled
// like any write, a restructure's rebuilt files and the folder are forced
// around each rename of the swap. Each cut is drawn several times from fixed
// seeds; a failure names the point and the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/file_session.h"
#include "engine/repair/table_swap.h"
#include "engine/table/old_or_new_fixture.h"
#include "support/file_faults/power_cut.h"
#include "support/power_cuts.h"

namespace {

using namespace write_test;
namespace power = platform::fault::power;

constexpr uint64_t kDraws = 2;  // per point

class PowerCutRebuild : public PowerCutTest {
 protected:

  // The bytes of the table's three files, each without its change counter
  // (a journal played back moves it on).
  std::string TableBytes() const {
    std::string bytes;
    for (const char* ext : {"DAT", "IDX", "BLB"}) {
      const std::string file = dir_.Read(std::string("t.") + ext);
      bytes += file.substr(std::min<size_t>(4, file.size())) + "|";
    }
    return bytes;
  }

  // Runs rebuild on the saved table, the power cut at every stride-th of
  // its points (and its last); check looks at what the disk kept.
  void CutEverywhere(const std::function<void()>& rebuild, const std::function<void(const std::string&)>& check,
                     int64_t stride) {
    auto run = [&](int64_t cutAt) {
      // Nothing of an earlier run stays (a swap's marker would finish it).
      for (const std::string& name : dir_.List())
        if (name.rfind("keep.", 0) != 0) std::filesystem::remove(dir_.Path(name));
      Reset();
      SetDurability(drFull);
      power::Start(dir_.Path(""), cutAt);
      try {
        rebuild();
      } catch (const std::exception&) {
        // The power went.
      }
      return power::WentOff();
    };
    auto look = [&](const std::string& where) {
      SetDurability(drOff);  // the look is not under test
      check(where);
    };
    testing_support::CutThePowerEverywhere(run, look, stride, kDraws);
  }

};

TEST_F(PowerCutRebuild, ARepairIsOldOrNewWhereverThePowerGoes) {
  // An index page lost: the repair files every key again.
  {
    std::fstream index(IndexPath(), std::ios::in | std::ios::out | std::ios::binary);
    index.seekp(-4096, std::ios::end);
    index << std::string(4096, '\0');
  }
  Save("IDX");
  const std::string damaged = TableBytes();
  CutEverywhere([&] { repair_test::Repair(DataPath()); },
                [&](const std::string& where) {
                  try {
                    TDataFile t;  // plays back what the journal holds
                    Open(t);
                  } catch (const std::exception&) {
                    // The damaged index refuses the open.
                  }
                  if (TableBytes() == damaged) return;  // as before the repair
                  ExpectOneOf(before_, where);
                },
                3);
}

TEST_F(PowerCutRebuild, ARestructureIsOldOrNewWhereverThePowerGoes) {
  // The rebuilt table is made beside the table: its writes count too.
  GetEngineSession()->PrivateDirectory = dir_.Path("");
  TableSchema spec = JournalTable().Field("Extra", fcInteger);
  CutEverywhere(
      [&] {
        TDataFile t;
        t.SetExclusive(true);
        t.SetFileName(DataPath());
        t.RestructureTable(0, 0, 1, 0, spec.encrypted, spec.password, spec.description, 512, spec.fields,
                           spec.indexes);
      },
      [&](const std::string& where) {
        ASSERT_TRUE(TableExists(DataPath())) << where;
        TDataFile t;
        Open(t);
        EXPECT_TRUE(t.FieldCount() == 4 || t.FieldCount() == 5) << where;
        EXPECT_EQ(ById(AllRows(t)), before_) << where;
        EXPECT_EQ(CheckTable(t), "") << where;
      },
      4);
}

}  // namespace
