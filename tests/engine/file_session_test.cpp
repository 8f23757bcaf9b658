/*
 * Checks the engine's start and stop, the session's password list and the names it gives to
 * temporary files. The current session is global state: starting the engine provides one,
 * SetEngineSession replaces it, and lookups without one raise NotInitialized. Each test that needs
 * it therefore starts the engine itself or holds an EngineRunning.
 */
#include "engine/file_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/engine_fixture.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

int32_t CodeOf(const std::function<void()>& body) { return CatchEngineError(body).ErrorCode(); }

TEST(EngineStartAndStop, StartsOnceStopsOnce) {
  EXPECT_EQ(CodeOf([] { GetEngineSession(); }), ec::NotInitialized);
  InitializeEngine();
  TFileSession* first = GetEngineSession();
  InitializeEngine();
  // A second start must keep the session, so that pointers already handed out remain valid.
  EXPECT_EQ(GetEngineSession(), first);
  ShutdownEngine();
  ShutdownEngine();
  EXPECT_FALSE(EngineInitialized());
  EXPECT_EQ(CodeOf([] { GetEngineSession(); }), ec::NotInitialized);
  EXPECT_EQ(CodeOf([] { SetPrivateDirectory("x"); }), ec::NotInitialized);
  EXPECT_EQ(CodeOf([] { GetPrivateDirectory(); }), ec::NotInitialized);
}

TEST(EngineStartAndStop, ShutdownFreesOnlyTheEnginesOwnSession) {
  InitializeEngine();
  TFileSession* own = GetEngineSession();
  TFileSession* other = nullptr;
  // The new session comes back both as the result and through the reference argument. Creating it
  // does not make it current; that takes the call below.
  EXPECT_EQ(CreateFileSession(other), other);
  SetEngineSession(other);
  // Goes to the current session, now other, and so must leave own untouched.
  SetPrivateDirectory("/elsewhere");
  EXPECT_EQ(other->PrivateDirectory, "/elsewhere");
  EXPECT_EQ(own->PrivateDirectory, "");
  FreeFileSession(own);  // the engine's own: left to ShutdownEngine
  ShutdownEngine();      // with another session current
  // Still readable after the shutdown, because a session made by CreateFileSession belongs to its
  // caller, who frees it below.
  EXPECT_EQ(other->PrivateDirectory, "/elsewhere");
  FreeFileSession(other);
  FreeFileSession(nullptr);
}

TEST(EngineStartAndStop, FreeingTheCurrentSessionLeavesNoneCurrent) {
  EngineRunning engine;
  TFileSession* other = nullptr;
  CreateFileSession(other);
  SetEngineSession(other);
  FreeFileSession(other);
  // There is no fallback to the engine's own session. GetEngineSession raises an error here, while
  // CurrentEngineSession just returns null.
  EXPECT_EQ(CodeOf([] { GetEngineSession(); }), ec::NotInitialized);
  EXPECT_EQ(CurrentEngineSession(), nullptr);
}

TEST(Passwords, AddRemoveAndLookUp) {
  TFileSession s;
  s.AddPassword("");
  EXPECT_EQ(s.Passwords().Count(), 0u);
  s.AddPassword("Secret");
  s.AddPassword("Secret");
  s.AddPassword("secret");
  // The empty password was dropped, but the duplicate and the variant in another case both count.
  // Each removal then takes out one exact match.
  EXPECT_EQ(s.Passwords().Count(), 3u);
  EXPECT_TRUE(s.HasPassword("secret"));
  EXPECT_FALSE(s.HasPassword("SECRET"));
  s.RemovePassword("Secret");
  EXPECT_TRUE(s.HasPassword("Secret"));  // the duplicate remains
  s.RemovePassword("Secret");
  EXPECT_FALSE(s.HasPassword("Secret"));
  s.RemovePassword("nothing");
  EXPECT_TRUE(s.HasPassword("secret"));
  s.RemoveAllPasswords();
  EXPECT_FALSE(s.HasPassword("secret"));
}

TEST(TempFileNames, FirstFreeNumberOnDisk) {
  EngineRunning engine;
  struct Case {
    std::vector<std::string> existing;
    std::string expected;
  };
  const Case cases[] = {
      {{}, "TMP0.DAT"},
      {{"TMP0.DAT", "TMP1.DAT"}, "TMP2.DAT"},
      {{"TMP1.DAT", "TMP2.DAT"}, "TMP0.DAT"},
      {{"TMP0.DAT", "TMP2.DAT"}, "TMP1.DAT"},
      {{"tmp0.dat", "TMP1.dat"}, "TMP2.DAT"},  // names are found in any case
      {{"TMP0.IDX", "TMP00.DAT"}, "TMP0.DAT"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const std::string& name : c.existing) dir.Write(name, "");
    ScopedCurrentDirectory cwd(dir.path());
    // Without a private directory the name is built on the current one. The lowest free number
    // wins: with TMP0 and TMP2 taken, the gap at TMP1 is used.
    EXPECT_EQ(GetEngineSession()->GetTempFileName(false), platform::CurrentDirectory() + "/" + c.expected);
  }
}

TEST(TempFileNames, PrivateDirectoryGetsExactlyOneSeparator) {
  EngineRunning engine;
  TempDir dir;
  dir.Write("TMP0.DAT", "");
  for (const std::string& given : {dir.path(), dir.path() + "/", "  " + dir.path() + " "}) {
    SetPrivateDirectory(given);
    EXPECT_EQ(GetEngineSession()->GetTempFileName(false), dir.path() + "/TMP1.DAT") << given;
  }
  // A trailing backslash counts as the separator and is kept, so no slash is added after it.
  SetPrivateDirectory(dir.path() + "\\");
  EXPECT_EQ(GetEngineSession()->GetTempFileName(false), dir.path() + "\\TMP1.DAT");
}

TEST(TempFileNames, InMemoryNamesAreFreeAmongTheSessionsFiles) {
  EngineRunning engine;
  TempDir dir;
  dir.Write("TMP0.DAT", "");  // a disk file does not count
  SetPrivateDirectory(dir.path());
  TMemoryFileList& files = GetEngineSession()->MemoryFiles();
  TMemoryFile* file = nullptr;
  ASSERT_EQ(files.CreateFile(dir.path() + "/tmp1.dat", &file), ec::None);
  // Number 0 is free here because the disk file is ignored. Once it is taken in memory too, the
  // lower-case tmp1.dat still blocks number 1, which leaves TMP2.
  EXPECT_EQ(GetEngineSession()->GetTempFileName(true), dir.path() + "/TMP0.DAT");
  ASSERT_EQ(files.CreateFile(dir.path() + "/TMP0.DAT", &file), ec::None);
  EXPECT_EQ(GetEngineSession()->GetTempFileName(true), dir.path() + "/TMP2.DAT");
}

}  // namespace
