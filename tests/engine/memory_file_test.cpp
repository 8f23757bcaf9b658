/*
 * Checks the in-memory files that stand in for disk files, first a single TMemoryFile and then the
 * TMemoryFileList that owns names and open holds. The single-file tests follow three values that
 * change by different rules: the size, the capacity behind it and the current position. The list
 * tests follow who holds a file: creating one leaves it open exclusively, so a test must release
 * that hold before it can open, copy, rename or delete the file. Failed allocations are injected
 * to show what remains after an error.
 */
#include "engine/memory_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads through ReadAt, which leaves the position alone, so a test can call this and still check
// Position afterwards.
std::string ReadAll(const TMemoryFile& f) {
  std::string out(static_cast<size_t>(f.Size()), '\0');
  f.ReadAt(0, out.data(), f.Size());
  return out;
}

// Writes at the current position and moves it on. A failed ASSERT here returns from this helper
// only, not from the calling test.
void Put(TMemoryFile& f, const std::string& text) {
  ASSERT_EQ(f.Write(text.data(), static_cast<int32_t>(text.size())), ec::None);
}

TEST(MemoryFile, CapacityGrowsInStepsOf65535) {
  struct Case {
    int64_t size, capacity;
  };
  TMemoryFile f("t");
  // One file passes through all sizes in turn, so growing and shrinking are both covered. Capacity
  // is the size rounded up to a multiple of 65535: 65536 needs two steps, 131070, and 200000 needs
  // four, 262140. Size 0 gives everything back.
  for (Case c : {Case{1, 65535}, Case{65535, 65535}, Case{65536, 131070}, Case{131070, 131070},
                 Case{200000, 262140}, Case{0, 0}, Case{10, 65535}}) {
    ASSERT_EQ(f.SetSize(c.size), ec::None);
    EXPECT_EQ(f.Capacity(), c.capacity) << c.size;
    EXPECT_EQ(f.Size(), c.size);
  }
}

TEST(MemoryFile, ShrinkingMovesThePositionOnlyWhenTheCapacityShrinks) {
  TMemoryFile f("t");
  Put(f, std::string(70000, 'a'));
  // 70000 bytes took two steps, so going down to 100 drops one and pulls the position back from
  // 70000. The next cut, to 50, stays within the same step and leaves the position at 100, past
  // the end.
  ASSERT_EQ(f.SetSize(100), ec::None);
  EXPECT_EQ(f.Position(), 100);
  EXPECT_EQ(f.Capacity(), 65535);
  ASSERT_EQ(f.SetSize(50), ec::None);
  EXPECT_EQ(f.Position(), 100);
  // Reading from a position past the size gives nothing and stops at the size.
  char c;
  EXPECT_EQ(f.Read(&c, 1), 0);
  EXPECT_EQ(f.Position(), 50);
  // Bytes that come back into the file read as zero, not as old content.
  ASSERT_EQ(f.SetSize(60), ec::None);
  EXPECT_EQ(ReadAll(f), std::string(50, 'a') + std::string(10, '\0'));
}

TEST(MemoryFile, ReadsStopAtTheEnd) {
  TMemoryFile f("t");
  Put(f, std::string(10000, 'r'));
  f.Seek(0, 0);
  std::string buf(8192, '\0');
  EXPECT_EQ(f.Read(buf.data(), 8192), 8192);
  // Only 10000 - 8192 = 1808 bytes are left, and a short read is a count, not an error.
  EXPECT_EQ(f.Read(buf.data(), 8192), 1808);
  EXPECT_EQ(f.Position(), 10000);
  EXPECT_EQ(f.Read(buf.data(), 8192), 0);
}

TEST(MemoryFile, WritesGrowAndZeroFillGaps) {
  TMemoryFile f("t");
  Put(f, "abc");
  // The file ends at 3, so bytes 3 to 5 are filled with zeros and the size becomes 8. The position
  // stays at 3, which is where Truncate cuts below.
  ASSERT_EQ(f.WriteAt(6, "xy", 2), ec::None);
  EXPECT_EQ(ReadAll(f), std::string("abc\0\0\0xy", 8));
  EXPECT_EQ(f.Position(), 3);
  EXPECT_EQ(f.Write("", 0), ec::None);  // nothing written, nothing cut
  EXPECT_EQ(f.Size(), 8);
  ASSERT_EQ(f.Truncate(), ec::None);
  EXPECT_EQ(ReadAll(f), "abc");
}

TEST(MemoryFile, SeekIsClampedToTheContent) {
  struct Case {
    int64_t offset;
    int origin;
    int32_t position;
  };
  TMemoryFile f("t");
  Put(f, std::string(100, 's'));
  // Each seek starts from 90 in a file of 100 bytes. Origin 0 counts from the start, 1 from the
  // position and 2 from the end: 5 from the position gives 95, while -95 would give -5 and is held
  // at 0.
  for (Case c : {Case{10, 0, 10}, Case{500, 0, 100}, Case{-5, 0, 0}, Case{-10, 2, 90}, Case{10, 2, 100},
                 Case{-200, 2, 0}, Case{5, 1, 95}, Case{-95, 1, 0}}) {
    f.Seek(90, 0);
    EXPECT_EQ(f.Seek(c.offset, c.origin), c.position) << c.offset << " " << c.origin;
  }
}

TEST(MemoryFile, FailedGrowthLeavesTheFileUnchanged) {
  TMemoryFile f("t");
  Put(f, "keep");
  f.Seek(2, 0);
  FailMemoryFileAllocations(1);
  std::string big(70000, 'b');
  // Writing 70000 bytes at position 2 needs more than the 65535 already held, so it must allocate
  // and meets the injected failure. The next two calls are refused for their length instead: both
  // would make the file 2^31 bytes long, one more than INT32_MAX.
  EXPECT_EQ(f.Write(big.data(), static_cast<int32_t>(big.size())), ec::OutOfMemory);
  EXPECT_EQ(f.SetSize(int64_t{1} << 31), ec::InvalidMemoryFileLength);
  EXPECT_EQ(f.WriteAt(INT32_MAX, "x", 1), ec::InvalidMemoryFileLength);
  EXPECT_EQ(ReadAll(f), "keep");
  EXPECT_EQ(f.Position(), 2);
  EXPECT_EQ(f.Capacity(), 65535);
}

TEST(MemoryFileList, OpenMatrix) {
  enum Holder { kNobody, kShared, kExclusive };
  struct Case {
    Holder holder;
    bool exclusive;
    EngineErrorCode code;
  };
  const Case cases[] = {
      {kNobody, false, ec::None},         {kNobody, true, ec::None},
      {kShared, false, ec::None},         {kShared, true, ec::AccessDenied},
      {kExclusive, false, ec::AccessDenied}, {kExclusive, true, ec::AccessDenied},
  };
  for (const Case& c : cases) {
    TMemoryFileList list;
    TMemoryFile* file = nullptr;
    ASSERT_EQ(list.CreateFile("t.DAT", &file), ec::None);
    // The creator's exclusive hold has to go first, or every row would be refused whatever its
    // holder.
    file->CloseRef();
    if (c.holder != kNobody) {
      ASSERT_EQ(list.OpenFile("t.DAT", &file, c.holder == kExclusive), ec::None);
    }
    TMemoryFile* opened = nullptr;
    EXPECT_EQ(list.OpenFile("t.DAT", &opened, c.exclusive), c.code) << c.holder << c.exclusive;
    // A refused open must leave the caller's pointer null.
    EXPECT_EQ(opened != nullptr, c.code == ec::None);
  }
  TMemoryFileList list;
  TMemoryFile* file = nullptr;
  EXPECT_EQ(list.OpenFile("none.DAT", &file, false), ec::InvalidPath);
}

TEST(MemoryFileList, CreatorHoldsTheFileUntilItCloses) {
  TMemoryFileList list;
  TMemoryFile* file = nullptr;
  ASSERT_EQ(list.CreateFile("t.DAT", &file), ec::None);
  EXPECT_EQ(file->OpenCount(), 1);
  EXPECT_TRUE(file->Exclusive());
  TMemoryFile* other = nullptr;
  EXPECT_EQ(list.OpenFile("t.DAT", &other, false), ec::AccessDenied);
  // The same hold gives different codes: opening is denied access, creating reports the file in
  // use.
  EXPECT_EQ(list.CreateFile("t.DAT", &other), ec::AlreadyInUse);
  EXPECT_FALSE(list.DeleteFile("t.DAT"));
  EXPECT_FALSE(list.RenameFile("t.DAT", "u.DAT"));
  Put(*file, "data");
  // Closing by name releases the hold but keeps the file in the list, which is why the pointer is
  // still valid on the next line.
  EXPECT_TRUE(list.CloseFile("t.DAT"));
  EXPECT_EQ(file->OpenCount(), 0);
  // Creating again empties and reuses the same file.
  ASSERT_EQ(list.CreateFile("t.DAT", &other), ec::None);
  EXPECT_EQ(other, file);
  EXPECT_EQ(file->Size(), 0);
  EXPECT_EQ(list.Count(), 1u);
  file->CloseRef();
  EXPECT_TRUE(list.DeleteFile("t.DAT"));
  EXPECT_FALSE(list.FileExists("t.DAT"));
}

TEST(MemoryFileList, NamesIgnoreCaseAndSurroundingBlanks) {
  TMemoryFileList list;
  TMemoryFile* file = nullptr;
  ASSERT_EQ(list.CreateFile("Data/Type1.DAT", &file), ec::None);
  file->CloseRef();
  for (const char* name : {"data/type1.dat", "  DATA/TYPE1.DAT ", "Data/Type1.DAT\t"}) {
    EXPECT_EQ(list.Find(name), file) << name;
  }
  EXPECT_EQ(list.Find("Data/Type1.IDX"), nullptr);
  EXPECT_EQ(file->Name(), "Data/Type1.DAT");
  // A name with nothing before its extension counts as empty once the blanks are trimmed.
  for (const char* empty : {"", "   ", ".DAT", " .IDX "}) {
    EXPECT_EQ(list.CreateFile(empty, &file), ec::InvalidPath) << "'" << empty << "'";
  }
}

TEST(MemoryFileList, RenameNeverReplacesAnotherFile) {
  TMemoryFileList list;
  TMemoryFile* a = nullptr;
  TMemoryFile* b = nullptr;
  ASSERT_EQ(list.CreateFile("a.DAT", &a), ec::None);
  ASSERT_EQ(list.CreateFile("b.DAT", &b), ec::None);
  a->CloseRef();
  b->CloseRef();
  // Names match without regard to case, so "B.dat" is the existing b.DAT and the rename is
  // refused.
  EXPECT_FALSE(list.RenameFile("a.DAT", "B.dat"));
  EXPECT_FALSE(list.RenameFile("missing.DAT", "c.DAT"));
  EXPECT_TRUE(list.RenameFile("a.DAT", "A.dat"));  // its own name in another case
  EXPECT_TRUE(list.RenameFile("a.DAT", "c.DAT"));
  EXPECT_EQ(list.Find("c.DAT"), a);
  EXPECT_EQ(list.Find("b.DAT"), b);
}

TEST(MemoryFileList, CopyFile) {
  TMemoryFileList list;
  TMemoryFile* src = nullptr;
  ASSERT_EQ(list.CreateFile("src.DAT", &src), ec::None);
  std::string content;
  // The byte values repeat only every 256 bytes, so a piece copied to the wrong place is likely to
  // show.
  for (int i = 0; i < 20000; ++i) content += static_cast<char>(i * 7);
  Put(*src, content);
  // Held exclusively by its creator: no copy yet.
  EXPECT_EQ(list.CopyFile("src.DAT", "dst.DAT"), ec::AccessDenied);
  src->CloseRef();
  EXPECT_EQ(list.CopyFile("src.DAT", "src.DAT"), ec::AlreadyInUse);
  EXPECT_EQ(list.CopyFile("none.DAT", "dst.DAT"), ec::InvalidPath);
  ASSERT_EQ(list.CopyFile("src.DAT", "dst.DAT"), ec::None);
  const TMemoryFile* dst = list.Find("dst.DAT");
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(ReadAll(*dst), content);
  EXPECT_EQ(dst->OpenCount(), 0);
  EXPECT_EQ(src->OpenCount(), 0);
  // A copy that cannot grow its target reports it and frees both.
  FailMemoryFileAllocations(1);
  EXPECT_EQ(list.CopyFile("src.DAT", "dst2.DAT"), ec::OutOfMemory);
  EXPECT_EQ(src->OpenCount(), 0);
  // The failed copy leaves its target in the list, closed, so Find still returns it here.
  EXPECT_EQ(list.Find("dst2.DAT")->OpenCount(), 0);
}

}  // namespace
