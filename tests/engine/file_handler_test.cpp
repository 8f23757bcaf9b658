/*
 * Exercises TFileHandler from creation and sharing through reads, writes, seeks, renames and
 * locks. The parameterised tests run one body on disk and in memory: Setup picks the storage and
 * name, MakeFile leaves a closed file behind, and Content reopens it exclusively to read it back,
 * so a test closes its own handler on that file first. Expected failures go through CodeOf, which
 * reduces the caught engine error to its code. The tests tied to one storage cover what the other
 * lacks, such as injected I/O faults, long paths and byte locks.
 */
#include "engine/file_handler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/engine_error.h"
#include "engine/engine_fixture.h"
#include "engine/memory_file.h"
#include "platform/file_system.h"
#include "support/file_faults/fault_injection.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// A descendant that forces ".DAT", as the data file does.
class DatHandler : public TFileHandler {
 public:
  std::string GetFullFileName(const std::string& name) const override { return name + ".DAT"; }
};

int32_t CodeOf(const std::function<void()>& body) { return CatchEngineError(body).ErrorCode(); }

void WriteText(TFileHandler& h, const std::string& text) { h.Write(text.data(), static_cast<int32_t>(text.size())); }

// The buffer starts at the requested size and is cut to the count Read returns, so a short read
// gives a shorter string instead of one padded with zero bytes.
std::string ReadText(TFileHandler& h, int32_t count) {
  std::string out(static_cast<size_t>(count), '\0');
  out.resize(static_cast<size_t>(h.Read(out.data(), count)));
  return out;
}

// Runs every behaviour on disk and in memory.
class FileHandlerTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool InMemory() const { return GetParam(); }

  // A handler on name, set up but not opened.
  void Setup(TFileHandler& h, const std::string& name, bool exclusive) {
    // All three setters must run before the handler is opened, because an open handler refuses a
    // changed value. Memory files go by the bare name, disk files by a path inside dir_.
    h.SetInMemory(InMemory());
    h.SetExclusive(exclusive);
    h.SetFileName(InMemory() ? name : dir_.Path(name));
  }
  // Creates name holding text, closed again.
  void MakeFile(const std::string& name, const std::string& text) {
    TFileHandler h;
    // Exclusive, because CreateFile refuses a shared handler.
    Setup(h, name, true);
    h.CreateFile();
    WriteText(h, text);
    h.Close();
  }
  std::string Content(const std::string& name) {
    TFileHandler h;
    Setup(h, name, true);
    h.Open();
    const int32_t size = static_cast<int32_t>(h.GetFileSize());
    // GetFileSize has moved the position to the end, so without this seek the read would find
    // nothing.
    h.Seek(0, 0);
    return ReadText(h, size);
  }

  TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileHandlerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "Disk"; });

TEST_P(FileHandlerTest, CreateNeedsExclusiveAndAClosedHandler) {
  TFileHandler h;
  Setup(h, "a.dat", false);
  EXPECT_EQ(CodeOf([&] { h.CreateFile(); }), ec::NeedsExclusive);
  // The refusal has to come before any file is made, so neither a file nor an open handler may
  // remain.
  EXPECT_FALSE(h.FileExists());
  EXPECT_FALSE(h.IsOpen());
  h.SetExclusive(true);
  h.CreateFile();
  EXPECT_TRUE(h.FileExists());
  EXPECT_EQ(CodeOf([&] { h.CreateFile(); }), ec::AlreadyInUse);
}

TEST_P(FileHandlerTest, WriteOfNothingNeverTruncatesTruncateDoes) {
  MakeFile("a.dat", "hello world");
  TFileHandler h;
  Setup(h, "a.dat", true);
  h.Open();
  h.Seek(5, 0);
  h.Write("", 0);
  EXPECT_EQ(h.GetFileSize(), 11);
  // The size query above moved the position to 11. Without seeking back to 5, Truncate would cut
  // at the end and change nothing.
  h.Seek(5, 0);
  h.Truncate();
  EXPECT_EQ(h.GetFileSize(), 5);
  h.Close();
  EXPECT_EQ(Content("a.dat"), "hello");
}

TEST_P(FileHandlerTest, GetFileSizeLeavesThePositionAtTheEnd) {
  MakeFile("a.dat", "abc");
  TFileHandler h;
  Setup(h, "a.dat", true);
  h.Open();
  EXPECT_EQ(h.GetFileSize(), 3);
  // Written without a seek on purpose: the bytes are appended only because the size query moved
  // the position from 0 to 3. Had it stayed at 0, the file would hold "dec".
  WriteText(h, "de");
  h.Close();
  EXPECT_EQ(Content("a.dat"), "abcde");
}

TEST_P(FileHandlerTest, ShortReadIsAnErrorOnlyForSharedFiles) {
  MakeFile("a.dat", "0123456789");
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive);
    TFileHandler h;
    Setup(h, "a.dat", exclusive);
    h.Open();
    h.Seek(6, 0);
    // Only 4 of the 8 requested bytes lie beyond offset 6 in this 10-byte file. The exclusive
    // handler returns those 4, while the shared one raises an error for the same shortfall.
    if (exclusive) {
      EXPECT_EQ(ReadText(h, 8), "6789");
    } else {
      EXPECT_EQ(CodeOf([&] { ReadText(h, 8); }), ec::ReadError);
    }
  }
}

TEST_P(FileHandlerTest, SeekOrigins) {
  MakeFile("a.dat", std::string(100, 'x'));
  struct Case {
    int64_t start, offset;
    int origin;
    int64_t disk, memory;
  };
  // Origins 0, 1 and 2 count from the start, the current position and the end. From 50, an offset
  // of -60 with origin 1 would give -10 and stops at 0 in both storages. Past the end they differ:
  // 30 with origin 2 gives 130 on disk, but memory stops at the size, 100.
  const Case cases[] = {
      {50, 10, 0, 10, 10},   {50, 10, 1, 60, 60},  {50, -10, 2, 90, 90},  {50, 0, 2, 100, 100},
      {50, -60, 1, 0, 0},    {50, 30, 2, 130, 100}, {50, 200, 0, 200, 100}, {50, -500, 2, 0, 0},
  };
  TFileHandler h;
  Setup(h, "a.dat", true);
  h.Open();
  for (const Case& c : cases) {
    h.Seek(c.start, 0);
    EXPECT_EQ(h.Seek(c.offset, c.origin), InMemory() ? c.memory : c.disk)
        << c.start << " " << c.offset << " " << c.origin;
  }
}

TEST_P(FileHandlerTest, ChangingFlagsOfAnOpenHandlerIsRefused) {
  MakeFile("a.dat", "x");
  TFileHandler h;
  Setup(h, "a.dat", true);
  h.Open();
  const std::string name = h.FileName();
  // The same value again is fine; another one is not.
  h.SetExclusive(true);
  h.SetReadOnly(false);
  h.SetInMemory(InMemory());
  h.SetFileName(name);
  EXPECT_EQ(CodeOf([&] { h.SetExclusive(false); }), ec::AlreadyInUse);
  EXPECT_EQ(CodeOf([&] { h.SetReadOnly(true); }), ec::AlreadyInUse);
  EXPECT_EQ(CodeOf([&] { h.SetInMemory(!InMemory()); }), ec::AlreadyInUse);
  EXPECT_EQ(CodeOf([&] { h.SetFileName(name + "x"); }), ec::AlreadyInUse);
  // A refused setter must keep the old value, or the handler would describe another file or mode
  // than the one it has open.
  EXPECT_TRUE(h.Exclusive());
  EXPECT_EQ(h.FileName(), name);
}

TEST_P(FileHandlerTest, OpenOfAMissingFileNamesTheFullName) {
  DatHandler h;
  Setup(h, "missing", false);
  EVarnelEngineError e = CatchEngineError([&] { h.Open(); });
  EXPECT_EQ(e.ErrorCode(), ec::InvalidPath);
  EXPECT_EQ(e.Errors[0].Message, "Invalid path or file name for data file " + h.FileName());
  // The last 11 characters are compared because the disk run has a directory in front. They show
  // that FileName already includes the extension added by the override.
  EXPECT_EQ(h.FileName().substr(h.FileName().size() - 11), "missing.DAT");
  EXPECT_FALSE(h.IsOpen());
}

TEST_P(FileHandlerTest, ExclusiveAndSharedOpensExcludeEachOther) {
  MakeFile("a.dat", "x");
  struct Case {
    bool first, second;
    bool allowed;
  };
  for (Case c : {Case{false, false, true}, Case{false, true, false}, Case{true, false, false},
                 Case{true, true, false}}) {
    // New handlers for each case: going out of scope has to release the file, or a previous pair
    // would block the next one.
    TFileHandler a, b;
    Setup(a, "a.dat", c.first);
    Setup(b, "a.dat", c.second);
    a.Open();
    if (c.allowed) {
      b.Open();
      EXPECT_TRUE(b.IsOpen());
    } else {
      EXPECT_EQ(CodeOf([&] { b.Open(); }), ec::AccessDenied) << c.first << c.second;
      EXPECT_FALSE(b.IsOpen());
    }
  }
}

TEST_P(FileHandlerTest, DeleteRenameAndCopyOfOpenOrMissingFiles) {
  MakeFile("a.dat", "abc");
  MakeFile("b.dat", "zzz");
  TFileHandler h;
  Setup(h, "a.dat", true);
  h.Open();
  EXPECT_EQ(CodeOf([&] { h.DeleteFile(); }), ec::AlreadyInUse);
  EXPECT_EQ(CodeOf([&] { h.RenameFile("c.dat"); }), ec::AlreadyInUse);
  EXPECT_EQ(CodeOf([&] { h.CopyFile("c.dat"); }), ec::AlreadyInUse);
  h.Close();

  // A rename never replaces a file and keeps the old name when it fails.
  const std::string target = InMemory() ? "B.DAT" : dir_.Path("b.dat");
  const std::string before = h.FileName();
  EXPECT_EQ(CodeOf([&] { h.RenameFile(target); }), ec::UnknownError);
  EXPECT_EQ(h.FileName(), before);
  EXPECT_EQ(Content("b.dat"), "zzz");

  const std::string copy = InMemory() ? "copy.dat" : dir_.Path("copy.dat");
  h.CopyFile(copy);
  EXPECT_EQ(Content("copy.dat"), "abc");

  const std::string moved = InMemory() ? "moved.dat" : dir_.Path("moved.dat");
  h.RenameFile(moved);
  EXPECT_EQ(h.FileName(), moved);
  EXPECT_EQ(Content("moved.dat"), "abc");
  // The handler took the new name on renaming, so this deletes moved.dat. The second delete then
  // finds no file and reports CannotDelete.
  h.DeleteFile();
  EXPECT_FALSE(h.FileExists());
  EXPECT_EQ(CodeOf([&] { h.DeleteFile(); }), ec::CannotDelete);
}

TEST_P(FileHandlerTest, ReadOnlyHandlersRefuseWrites) {
  MakeFile("a.dat", "abc");
  TFileHandler h;
  Setup(h, "a.dat", false);
  h.SetReadOnly(true);
  h.Open();
  EXPECT_EQ(CodeOf([&] { WriteText(h, "x"); }), ec::WriteError);
  EXPECT_EQ(CodeOf([&] { h.Truncate(); }), ec::WriteError);
  h.Close();
  // Reading the file back shows that neither refused call changed it before raising its error.
  EXPECT_EQ(Content("a.dat"), "abc");
}

TEST(FileHandlerMemory, CreatorHoldsTheFileExclusively) {
  EngineRunning engine;
  TFileHandler creator, other;
  for (TFileHandler* h : {&creator, &other}) {
    h->SetInMemory(true);
    h->SetFileName("t.dat");
  }
  creator.SetExclusive(true);
  creator.CreateFile();
  // CreateFile leaves the creator open and exclusive, so the other handler is shut out of opening,
  // deleting and renaming, each with its own error code.
  EXPECT_EQ(CodeOf([&] { other.Open(); }), ec::AccessDenied);
  EXPECT_EQ(CodeOf([&] { other.DeleteFile(); }), ec::CannotDelete);
  EXPECT_EQ(CodeOf([&] { other.RenameFile("u.dat"); }), ec::UnknownError);
  WriteText(creator, "still here");
  creator.Close();
  other.Open();
  // The content outlives the creator's Close. Exactly 10 bytes are requested because this handler
  // is shared, and asking for more would raise a read error.
  EXPECT_EQ(ReadText(other, 10), "still here");
}

TEST(FileHandlerMemory, NeedsTheEngineAndAFailedGrowthLeavesTheFile) {
  {
    TFileHandler h;
    h.SetInMemory(true);
    h.SetFileName("t.dat");
    // No engine is running inside this block, and a memory file cannot be opened without one.
    EXPECT_EQ(CodeOf([&] { h.Open(); }), ec::NotInitialized);
  }
  EngineRunning engine;
  TFileHandler h;
  h.SetInMemory(true);
  h.SetExclusive(true);
  h.SetFileName("t.dat");
  h.CreateFile();
  WriteText(h, "abc");
  FailMemoryFileAllocations(1);
  // Far larger than the 3 bytes already stored, so the write must grow the file and meets the
  // failing allocation. Size and content must then be as before, which rules out recording the new
  // length before the memory is there.
  std::string big(70000, 'b');
  EXPECT_EQ(CodeOf([&] { WriteText(h, big); }), ec::OutOfMemory);
  EXPECT_EQ(h.GetFileSize(), 3);
  h.Seek(0, 0);
  EXPECT_EQ(ReadText(h, 3), "abc");
}

// Disk-only behaviour.
class FileHandlerDisk : public EngineTest {
 protected:
  TempDir dir_;
};

TEST_F(FileHandlerDisk, ReadOnlyOnDiskMakesTheHandlerReadOnly) {
  const std::string path = dir_.Write("ro.dat", "abc");
  ASSERT_EQ(platform::SetReadOnlyOnDisk(path, true), 0);
  TFileHandler h;
  h.SetFileName(path);
  h.Open();
  // The handler was never set to read-only; Open takes that over from the file's attribute on
  // disk.
  EXPECT_TRUE(h.ReadOnly());
  EXPECT_TRUE(h.ReadOnlyOnDisk());
  EXPECT_EQ(CodeOf([&] { WriteText(h, "x"); }), ec::WriteError);
  h.Close();
  EXPECT_EQ(dir_.Read("ro.dat"), "abc");
}

TEST_F(FileHandlerDisk, LongPathsAreKeptWholeAndTooLongOnesRefused) {
  // Over 255 characters: works under its full name.
  std::string sub = dir_.path();
  // Each pass adds a separator and 100 characters, 303 in all on top of the temporary directory.
  for (int i = 0; i < 3; ++i) sub += "/" + std::string(100, char('a' + i));
  std::filesystem::create_directories(sub);
  TFileHandler h;
  h.SetExclusive(true);
  h.SetFileName(sub + "/long.dat");
  ASSERT_GT(h.FileName().size(), 300u);
  h.CreateFile();
  WriteText(h, "x");
  h.Close();
  EXPECT_TRUE(std::filesystem::exists(sub + "/long.dat"));
  h.Open();
  EXPECT_EQ(h.GetFileSize(), 1);
  h.Close();

  TFileHandler tooLong;
  tooLong.SetExclusive(true);
  // The file name alone has kMaxPath characters, so the full path with its directory is certainly
  // over the limit.
  tooLong.SetFileName(dir_.Path(std::string(platform::kMaxPath, 'z')));
  EXPECT_EQ(CodeOf([&] { tooLong.Open(); }), ec::InvalidPath);
  EXPECT_EQ(CodeOf([&] { tooLong.CreateFile(); }), ec::InvalidPath);
}

TEST_F(FileHandlerDisk, FailedTransfersAreReportedEvenForExclusiveFiles) {
  TFileHandler h;
  h.SetExclusive(true);
  h.SetFileName(dir_.Path("a.dat"));
  h.CreateFile();
  WriteText(h, "abcdef");
  // Declared after the setup, so that the file is created and filled before any fault is armed.
  platform::fault::ScopedFaults faults;
  struct Case {
    platform::fault::Op op;
    std::function<void()> body;
    EngineErrorCode code;
  };
  const Case cases[] = {
      {platform::fault::Op::kRead, [&] { h.Seek(0, 0); ReadText(h, 3); }, ec::ReadError},
      {platform::fault::Op::kWrite, [&] { WriteText(h, "x"); }, ec::WriteError},
      {platform::fault::Op::kTruncate, [&] { h.Truncate(); }, ec::WriteError},
      {platform::fault::Op::kSync, [&] { h.Flush(); }, ec::WriteError},
  };
  for (const Case& c : cases) {
    platform::fault::FailNth(c.op, 1, EIO);
    EXPECT_EQ(CodeOf(c.body), c.code) << static_cast<int>(c.op);
  }
}

TEST_F(FileHandlerDisk, CopyReportsAFailedReadOrWrite) {
  // Must be long enough for the copy to reach a second read and a second write, because the faults
  // below spare the first of each.
  dir_.Write("src.dat", std::string(20000, 's'));
  TFileHandler h;
  h.SetFileName(dir_.Path("src.dat"));
  h.CopyFile(dir_.Path("dst.dat"));
  EXPECT_EQ(dir_.Read("dst.dat"), std::string(20000, 's'));
  platform::fault::ScopedFaults faults;
  for (platform::fault::Op op : {platform::fault::Op::kRead, platform::fault::Op::kWrite}) {
    platform::fault::FailNth(op, 2, EIO);
    EXPECT_EQ(CodeOf([&] { h.CopyFile(dir_.Path("dst2.dat")); }), ec::UnknownError);
  }
}

TEST_F(FileHandlerDisk, OpenErrorsMapToStatusCodes) {
  TFileHandler locked;
  locked.SetExclusive(true);
  locked.SetFileName(dir_.Path("a.dat"));
  locked.CreateFile();
  TFileHandler create;
  create.SetExclusive(true);
  create.SetFileName(dir_.Path("a.dat"));
  // Create-always over a file open elsewhere is a sharing violation.
  EXPECT_EQ(CodeOf([&] { create.CreateFile(); }), ec::AccessDenied);
  TFileHandler inFile;
  inFile.SetExclusive(true);
  inFile.SetFileName(dir_.Path("a.dat/b.dat"));  // a file used as a folder
  EXPECT_EQ(CodeOf([&] { inFile.CreateFile(); }), ec::InvalidPath);
}

TEST_F(FileHandlerDisk, LocksApplyOnlyToSharedDiskFiles) {
  const std::string path = dir_.Write("a.dat", "x");
  TFileHandler a, b;
  b.SetReadOnly(true);  // a read-only handler on a writable file still locks
  for (TFileHandler* h : {&a, &b}) {
    h->SetFileName(path);
    h->Open();
  }
  EXPECT_TRUE(a.LockBytes(0x7FFFFFFF, 1, true));
  // The byte is held by a, so b can neither lock it nor release it; once a lets go, b succeeds.
  // The offset lies far beyond the 1-byte file, as a lock needs no data under it.
  EXPECT_FALSE(b.LockBytes(0x7FFFFFFF, 1, true));
  EXPECT_FALSE(b.LockBytes(0x7FFFFFFF, 1, false));
  EXPECT_TRUE(a.LockBytes(0x7FFFFFFF, 1, false));
  EXPECT_TRUE(b.LockBytes(0x7FFFFFFF, 1, true));

  TFileHandler exclusive;
  exclusive.SetExclusive(true);
  exclusive.SetFileName(dir_.Path("e.dat"));
  exclusive.CreateFile();
  EXPECT_TRUE(exclusive.LockBytes(5, 1, true));
  // Repeating the same lock on an exclusive handler succeeds as well, so callers need not check
  // the mode before locking.
  EXPECT_TRUE(exclusive.LockBytes(5, 1, true));
}

}  // namespace
