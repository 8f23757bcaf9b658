// The before-images a journal takes from memory, at the first change of an
// index page or a BLOB block rather than read back before the write, are
// the file's exact bytes: a writer killed at any write leaves a journal that
// puts every byte back as it was, also where a page on disk is not what the
// cache would encode it to, and where another writer changed the page after
// this one had read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "engine/index/index_file.h"
#include "support/file_faults/fault_injection.h"
#include "support/child_process.h"
#include "old_or_new_fixture.h"

namespace {

using namespace write_test;
using testing_support::ChildProcess;
namespace fault = platform::fault;

constexpr int kDied = 77;

class CleanImagesJournalTest : public WriteTest {
 protected:
  void SetUp() override {
    CreateJournal();
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 40; ++id)
      InsertRow(t, {id, "n" + std::to_string(id), id % 7, std::string(300 + id * 13, static_cast<char>('a' + id % 26))});
  }

  // Bytes 11..12 of an uncompressed page are zero as the cache writes it;
  // a page with anything else there still reads, but does not encode back
  // to its bytes. Done to the primary index's root, which every delete
  // changes.
  void MakePrimaryRootNonCanonical() {
    uint32_t root = 0;
    {
      TDataFile t;
      Open(t);
      const IndexFileHeader& h = t.IndexFile()->Header();
      for (size_t slot = 1; slot < h.slots.size() && root == 0; ++slot)
        if (h.slots[slot].keyLength > 0 && h.slots[slot].rootPage != 0 && !h.slots[slot].leafCompression)
          root = h.slots[slot].rootPage;
    }
    ASSERT_NE(root, 0u);
    std::string index = dir_.Read("t.IDX");
    ASSERT_EQ(index[root + 11], '\0');
    index[root + 11] = '\x5A';
    dir_.Write("t.IDX", index);
    ASSERT_EQ(CheckOnDisk(), "") << "the page no longer reads";
  }

  using Files = std::array<std::string, 3>;
  Files Read() const { return {dir_.Read("t.DAT"), dir_.Read("t.IDX"), dir_.Read("t.BLB")}; }
  // Where the files first differ from expected ("" when nowhere), but for
  // the change counter at the start of each, which a playback moves on.
  std::string Difference(Files expected) const {
    Files now = Read();
    const char* names[] = {"t.DAT", "t.IDX", "t.BLB"};
    for (size_t f = 0; f < now.size(); ++f) {
      for (Files* files : {&now, &expected}) (*files)[f].replace(0, std::min<size_t>(4, (*files)[f].size()), 4, '\0');
      if (now[f] == expected[f]) continue;
      size_t at = 0;
      while (at < now[f].size() && at < expected[f].size() && now[f][at] == expected[f][at]) ++at;
      return std::string(names[f]) + " differs at byte " + std::to_string(at) + " (sizes " +
             std::to_string(now[f].size()) + ", " + std::to_string(expected[f].size()) + ")";
    }
    return "";
  }
  void PutBack(const Files& files) {
    dir_.Write("t.DAT", files[0]);
    dir_.Write("t.IDX", files[1]);
    dir_.Write("t.BLB", files[2]);
    std::filesystem::remove(dir_.Path("t.JNL"));
  }
  // The next process's open plays a journal left behind back.
  void OpenAndClose() {
    TDataFile t;
    Open(t);
  }
};

TEST_F(CleanImagesJournalTest, AnExclusiveWriterKilledAtAnyWriteLeavesEveryFileByteForByteAsItFoundIt) {
  MakePrimaryRootNonCanonical();
  const Files before = Read();
  int deaths = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the writer never got through";
    SCOPED_TRACE("death at write " + std::to_string(n));
    PutBack(before);
    ChildProcess child([&](ChildProcess::Channel&) {
      TDataFile t;
      Open(t, true);
      fault::ExitAtNth(fault::Op::kWrite, n, kDied);
      for (int32_t id = 3; id <= 40; id += 4) DeleteRow(t, id);
      t.Close();
      fault::Reset();
      return 0;
    });
    const int code = child.Wait();
    ASSERT_TRUE(code == 0 || code == kDied) << "exit " << code;
    if (code == 0) break;
    ++deaths;
    OpenAndClose();
    ASSERT_EQ(Difference(before), "");
  }
  EXPECT_GT(deaths, 3);
  EXPECT_EQ(CheckOnDisk(), "");
  EXPECT_EQ(RowsOnDisk().size(), 30u);
}

TEST_F(CleanImagesJournalTest, ASharedWriterKilledAtAnyWritePutsBackWhatTheFilesHeldAtItsStart) {
  // The writer read the pages before another writer changed them, and
  // wrote them itself once since: neither image it read is what it must
  // put back.
  const Files start = Read();
  int deaths = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the writer never got through";
    SCOPED_TRACE("death at write " + std::to_string(n));
    PutBack(start);
    ChildProcess child([&](ChildProcess::Channel& ch) {
      TDataFile t;
      Open(t);
      if (!GotoId(t, 10)) return 1;
      ch.Send('r');
      if (ch.Receive() != 'g') return 2;
      DeleteRow(t, 12);
      for (const char* ext : {"DAT", "IDX", "BLB"})
        std::filesystem::copy_file(dir_.Path(std::string("t.") + ext), dir_.Path(std::string("mid.") + ext),
                                   std::filesystem::copy_options::overwrite_existing);
      fault::ExitAtNth(fault::Op::kWrite, n, kDied);
      DeleteRow(t, 10);
      t.Close();
      fault::Reset();
      return 0;
    });
    ASSERT_EQ(child.Receive(), 'r');
    {
      // Changes the pages the writer has read: every index's root, and the
      // memo blocks of rows 10 and 11.
      TDataFile other;
      Open(other);
      ModifyRow(other, {11, "m11", 3, std::string(500, 'z')});
      ModifyRow(other, {10, "m10", 5, std::string(200, 'y')});
    }
    child.Send('g');
    const int code = child.Wait();
    ASSERT_TRUE(code == 0 || code == kDied) << "exit " << code;
    if (code == 0) break;
    ++deaths;
    OpenAndClose();
    ASSERT_EQ(Difference({dir_.Read("mid.DAT"), dir_.Read("mid.IDX"), dir_.Read("mid.BLB")}), "");
  }
  EXPECT_GT(deaths, 3);
  EXPECT_EQ(CheckOnDisk(), "");
  EXPECT_EQ(RowsOnDisk().size(), 38u);
}

}  // namespace
