// The power-cut watch: what it keeps of synced and unsynced writes and
// names over many draws, and the cut that refuses every later change.
#include "support/file_faults/power_cut.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/file.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using platform::File;
using testing_support::TempDir;
namespace power = platform::fault::power;

// Number of seeds each scenario is replayed with. A test that expects a certain outcome needs it
// to turn up within these 40 draws, so a smaller number could make it fail by chance of the seeds.
constexpr uint64_t kDraws = 40;

class PowerCutWatch : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a watch started in one test does not reach into the
  // next.
  void TearDown() override { power::Stop(); }

  void Put(File& file, int64_t at, const std::string& bytes) {
    size_t done = 0;
    ASSERT_EQ(file.WriteAt(at, bytes.data(), bytes.size(), &done), 0);
  }
  // What the disk kept of each draw of what run leaves (a fresh watch each).
  template <typename Run>
  std::set<std::string> Outcomes(const std::string& name, Run run) {
    std::set<std::string> seen;
    // Each seed starts from an emptied folder, so nothing a former draw left can count as an
    // outcome of this one. Equal outcomes fold together in the set.
    for (uint64_t seed = 0; seed < kDraws; ++seed) {
      for (const std::string& f : dir_.List()) std::filesystem::remove(dir_.Path(f));
      {
        // Written and closed before the watch starts, so the 1024 'o' bytes are the settled state
        // that a lost write falls back to.
        File base;
        EXPECT_EQ(base.Create(dir_.Path("a")), 0);
        Put(base, 0, std::string(1024, 'o'));
      }
      power::Start(dir_.Path(""), 0);
      run();
      power::Land(seed);
      seen.insert(platform::FileExists(dir_.Path(name)) ? dir_.Read(name) : "(none)");
    }
    return seen;
  }

  TempDir dir_;
};

TEST_F(PowerCutWatch, ASyncedWriteAlwaysStaysAndAnUnsyncedOneMayGoOrBeTornAtSectors) {
  const std::string old(1024, 'o'), neu(1024, 'n');
  // A tear after the first 512 bytes: the new first sector beside the old second one.
  const std::string torn = std::string(512, 'n') + std::string(512, 'o');
  const std::set<std::string> synced = Outcomes("a", [&] {
    File f;
    ASSERT_EQ(f.Open(dir_.Path("a"), true, false), 0);
    Put(f, 0, neu);
    ASSERT_EQ(f.DataSync(), 0);
  });
  EXPECT_EQ(synced, std::set<std::string>{neu});
  const std::set<std::string> unsynced = Outcomes("a", [&] {
    File f;
    ASSERT_EQ(f.Open(dir_.Path("a"), true, false), 0);
    Put(f, 0, neu);
  });
  EXPECT_TRUE(unsynced.count(old) && unsynced.count(neu) && unsynced.count(torn));
}

TEST_F(PowerCutWatch, ANewNameStaysOnlyOnceItsFolderIsSynced) {
  // An empty string means the name survived with its empty file, "(none)" that the name was lost.
  const std::set<std::string> unsynced = Outcomes("b", [&] { ASSERT_EQ(platform::CreateNewFile(dir_.Path("b")), 0); });
  EXPECT_EQ(unsynced, (std::set<std::string>{"", "(none)"}));
  const std::set<std::string> synced = Outcomes("b", [&] {
    ASSERT_EQ(platform::CreateNewFile(dir_.Path("b")), 0);
    ASSERT_EQ(platform::SyncDirectory(dir_.Path("")), 0);
  });
  EXPECT_EQ(synced, std::set<std::string>{""});
}

TEST_F(PowerCutWatch, TheCutRefusesItsCallAndEveryLaterChange) {
  File f;
  ASSERT_EQ(f.Create(dir_.Path("a")), 0);
  // With 2, the second change is the one refused: writing "x" passes as the first, writing "y"
  // gets EIO.
  power::Start(dir_.Path(""), 2);
  size_t done = 0;
  EXPECT_EQ(f.WriteAt(0, "x", 1, &done), 0);
  EXPECT_FALSE(power::WentOff());
  EXPECT_EQ(f.WriteAt(1, "y", 1, &done), EIO);
  EXPECT_TRUE(power::WentOff());
  EXPECT_EQ(f.Truncate(0), EIO);
  EXPECT_EQ(f.DataSync(), EIO);
  EXPECT_EQ(platform::CreateNewFile(dir_.Path("c")), EIO);
  EXPECT_FALSE(platform::FileExists(dir_.Path("c")));
  // The calls refused after the cut are not counted, so the number stays at 2.
  EXPECT_EQ(power::Points(), 2);
}

}  // namespace
