// Exclusive creation of a new name: the name, or one that differs only in
// case, must not exist yet; an existing file is never touched.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}

TEST(CreateNewFile, ClaimsOnlyNamesNoFileHolds) {
  struct Case {
    const char* existing;  // "" for none
    const char* asked;
    int expected;
  };
  const Case cases[] = {
      {"", "TMP0.DAT", 0},
      {"TMP0.DAT", "TMP0.DAT", EEXIST},
      {"tmp0.dat", "TMP0.DAT", EEXIST},
      {"Tmp0.Dat", "sub/TMP0.DAT", ENOENT},  // no such folder
      {"", "", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + " / " + c.asked);
    TempDir dir;
    if (*c.existing) dir.Write(c.existing, "keep");
    const std::string asked = *c.asked ? dir.Path(c.asked) : std::string();
    EXPECT_EQ(platform::CreateNewFile(asked), c.expected);
    const auto names = Entries(dir.path());
    if (c.expected == 0) {
      EXPECT_EQ(names, std::vector<std::string>{c.asked});
      EXPECT_EQ(std::filesystem::file_size(asked), 0u);
    } else if (*c.existing) {
      // The file that was there is the only one, and unchanged.
      EXPECT_EQ(names, std::vector<std::string>{c.existing});
      EXPECT_EQ(std::filesystem::file_size(dir.Path(c.existing)), 4u);
    }
  }
}

TEST(CreateNewFile, BackslashesAndAFolderInAnotherCaseResolve) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path("Work"));
  EXPECT_EQ(platform::CreateNewFile(dir.path() + "\\WORK\\r.dat"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.Path("Work/r.dat")));
  EXPECT_EQ(platform::CreateNewFile(dir.Path("work/R.DAT")), EEXIST);
}

TEST(CreateNewFile, RacingClaimsLeaveAtMostOneOwner) {
  // Names differing only in case race for one slot: at most one claim wins
  // and exactly its file remains.
  for (int round = 0; round < 20; ++round) {
    TempDir dir;
    const char* names[] = {"TMP7.DAT", "tmp7.dat", "Tmp7.Dat", "TMP7.DAT"};
    std::atomic<int> winners{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (const char* n : names)
      threads.emplace_back([&, n] {
        while (!go) std::this_thread::yield();
        const int rc = platform::CreateNewFile(dir.Path(n));
        EXPECT_TRUE(rc == 0 || rc == EEXIST) << rc;
        if (rc == 0) ++winners;
      });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_LE(winners.load(), 1);
    EXPECT_EQ(Entries(dir.path()).size(), static_cast<size_t>(winners.load()));
  }
}

}  // namespace
