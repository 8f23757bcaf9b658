// A write that fails part-way (every read, write, lock and unlock of the files
// failing in turn) leaves no trace: the table is consistent, holds the rows it
// held, no lock is left behind (a second handle probes every lock range at
// once, never waiting), and the same cursor's next attempt succeeds.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/file.h"
#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

namespace write_test {
// Rows print as id, name, score and memo size.
inline void PrintTo(const Row& row, std::ostream* out) {
  *out << "{" << row.id << ", " << row.name << ", " << row.score << ", memo of " << row.memo.size() << "}";
}
}  // namespace write_test

using namespace write_test;
namespace fault = platform::fault;

namespace {

struct Scenario {
  const char* name;
  // Runs before the fault is armed (positioning, the edit's lock).
  std::function<void(TDataFile&, std::vector<uint8_t>&)> prepare;
  std::function<void(TDataFile&, std::vector<uint8_t>&)> write;
};

const Scenario kScenarios[] = {
    {"insert", [](TDataFile&, std::vector<uint8_t>&) {},
     [](TDataFile& t, std::vector<uint8_t>&) { InsertRow(t, {9, "nine", 90, std::string(1200, 'n')}); }},
    {"modify",
     [](TDataFile& t, std::vector<uint8_t>& buffer) {
       ASSERT_TRUE(GotoId(t, 2));
       ASSERT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
     },
     [](TDataFile& t, std::vector<uint8_t>& buffer) {
       std::vector<uint8_t> edit = buffer;
       FillBuffer(t, edit.data(), {20, "twenty", 200, std::string(1700, 't')});
       try {
         t.ModifyRecord(edit.data(), true);
       } catch (...) {
         CloseBlobs(t, edit.data());
         throw;
       }
       CloseBlobs(t, edit.data());
     }},
    {"delete", [](TDataFile& t, std::vector<uint8_t>&) { ASSERT_TRUE(GotoId(t, 4)); },
     [](TDataFile& t, std::vector<uint8_t>&) { t.DeleteRecord(); }},
};

struct Mode {
  const char* name;
  bool exclusive;
  fault::Op op;
};

const Mode kModes[] = {
    {"shared, failing reads", false, fault::Op::kRead},
    {"shared, failing writes", false, fault::Op::kWrite},
    {"shared, failing locks", false, fault::Op::kLock},
    {"shared, failing unlocks", false, fault::Op::kUnlock},
    {"exclusive, failing reads", true, fault::Op::kRead},
};

// The lock ranges of the table's files that a second handle cannot take at
// once, each probed with one attempt.
std::set<std::string> BlockedLocks(const std::string& data, const std::string& index, const std::string& blobs) {
  struct Probe {
    const char* name;
    const std::string* path;
    int64_t offset, length;
  };
  const Probe probes[] = {
      {"header", &data, kHeaderLockOffset, 1},
      {"record", &data, kTableLockOffset, kTableLockLength},
      {"index", &index, kBlobWriteLockOffset, kBlobWriteLockLength},  // the same region in both files
      {"BLOB", &blobs, kBlobWriteLockOffset, kBlobWriteLockLength},
  };
  std::set<std::string> blocked;
  for (const Probe& p : probes) {
    platform::File file;
    if (file.Open(*p.path, true, false) != 0) {
      blocked.insert(std::string(p.name) + " file");
      continue;
    }
    if (file.Lock(p.offset, p.length))
      file.Unlock(p.offset, p.length);
    else
      blocked.insert(p.name);
  }
  return blocked;
}

// The locks t believes it holds, named as BlockedLocks names them.
std::set<std::string> BelievedLocks(TDataFile& t) {
  std::set<std::string> held;
  if (t.HeaderLocked()) held.insert("header");
  if (!t.LockedRecords().empty()) held.insert("record");
  if (t.IndexFile()->WriteLockHeld() || t.IndexFile()->ReadLockHeld()) held.insert("index");
  if (t.BlobFile()->WriteLockHeld() || t.BlobFile()->ReadLockHeld()) held.insert("BLOB");
  return held;
}

class WriteFailureTest : public WriteTest {
 protected:
  // Rows 1..5 with memos of several blocks, row 3 deleted: a free record and
  // free BLOB blocks for the writes to reuse.
  void MakeBaseline() {
    CreateJournal();
    TDataFile t;
    Open(t);
    for (int32_t id = 1; id <= 5; ++id) InsertRow(t, {id, "r" + std::to_string(id), id, std::string(id * 400, 'a' + id)});
    ASSERT_TRUE(GotoId(t, 3));
    t.DeleteRecord();
  }
  void Save(const std::string& suffix) {
    for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
      std::filesystem::copy_file(p, p + suffix, std::filesystem::copy_options::overwrite_existing);
  }
  void Restore(const std::string& suffix) {
    for (const std::string& p : {DataPath(), IndexPath(), BlobPath()})
      std::filesystem::copy_file(p + suffix, p, std::filesystem::copy_options::overwrite_existing);
  }
  // Runs the scenario on the baseline without faults: the rows it leaves.
  std::vector<Row> RowsAfter(const Scenario& s, bool exclusive) {
    Restore(".base");
    {
      TDataFile t;
      Open(t, exclusive);
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      s.prepare(t, buffer);
      s.write(t, buffer);
    }
    return RowsOnDisk();
  }
};

TEST_F(WriteFailureTest, FailedWritesLeaveNoTrace) {
  MakeBaseline();
  Save(".base");
  const std::vector<Row> before = RowsOnDisk();
  for (const Mode& mode : kModes) {
    for (const Scenario& s : kScenarios) {
      SCOPED_TRACE(std::string(mode.name) + ", " + s.name);
      const std::vector<Row> after = RowsAfter(s, mode.exclusive);
      ASSERT_NE(after, before);
      const bool isModify = std::string(s.name) == "modify";
      int failures = 0, absorbed = 0;
      for (int k = 1;; ++k) {
        ASSERT_LT(k, 500) << "the write never got through";
        SCOPED_TRACE("fault " + std::to_string(k));
        Restore(".base");
        bool failed = false;
        int64_t injected = 0;
        {
          TDataFile t;
          Open(t, mode.exclusive);
          std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
          s.prepare(t, buffer);
          {
            fault::ScopedFaults faults;
            fault::FailNth(mode.op, k, EIO);
            try {
              s.write(t, buffer);
            } catch (const EVarnelEngineError&) {
              failed = true;
            }
            injected = fault::Injected();
          }
          if (!mode.exclusive) {
            // Every lock left is one the cursor knows it holds, and the other
            // way round; a failed edit keeps its record lock, nothing else stays.
            const std::set<std::string> blocked = BlockedLocks(DataPath(), IndexPath(), BlobPath());
            ASSERT_EQ(blocked, BelievedLocks(t));
            const std::set<std::string> kept =
                failed && isModify ? std::set<std::string>{"record"} : std::set<std::string>{};
            ASSERT_EQ(blocked, kept);
          }
          if (failed) {
            ++failures;
            ASSERT_EQ(CheckTable(t), "");
            if (!mode.exclusive) {
              ASSERT_EQ(RowsOnDisk(), before);
            }
            s.write(t, buffer);  // the same cursor, nothing failing now
            if (!mode.exclusive) {
              ASSERT_EQ(BlockedLocks(DataPath(), IndexPath(), BlobPath()), std::set<std::string>{});
            }
          } else if (injected > 0) {
            ++absorbed;
          }
        }
        ASSERT_EQ(CheckOnDisk(), "");
        ASSERT_EQ(RowsOnDisk(), after);
        if (injected == 0) break;
      }
      // A refused lock or unlock is asked again, so one failing once never
      // fails a write; every other fault fails some.
      if (mode.op == fault::Op::kLock || mode.op == fault::Op::kUnlock)
        EXPECT_GT(absorbed, 0);
      else
        EXPECT_GT(failures, 0);
    }
  }
}

// Unlocks refused for good: the cursor knows every lock it still holds, its
// own leftovers never make it wait, and once unlocks work again the next
// calls release them.
TEST_F(WriteFailureTest, RefusedUnlocksAreKeptAndSettledLater) {
  MakeBaseline();
  TDataFile t;
  Open(t);
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  t.InitRecord(buffer.data());
  FillBuffer(t, buffer.data(), {9, "nine", 90, "memo"});
  {
    fault::ScopedFaults faults;
    fault::FailNth(fault::Op::kUnlock, 1, EIO, -1);
    t.InsertRecord(buffer.data());  // the write stands
    const std::set<std::string> blocked = BlockedLocks(DataPath(), IndexPath(), BlobPath());
    EXPECT_EQ(blocked, (std::set<std::string>{"header", "record", "index", "BLOB"}));
    EXPECT_EQ(blocked, BelievedLocks(t));
    // A read must first give the leftover write lock back: refused at once.
    EXPECT_EQ(CatchEngineError([&] { GotoId(t, 9); }).ErrorCode(), ec::CannotUnlock);
    EXPECT_EQ(BlockedLocks(DataPath(), IndexPath(), BlobPath()), BelievedLocks(t));
  }
  CloseBlobs(t, buffer.data());
  ASSERT_EQ(t.LockedRecords().size(), 1u);
  const uint32_t leftRecord = t.LockedRecords().front();
  InsertRow(t, {10, "ten", 100, "memo"});  // takes the leftovers over and releases them
  EXPECT_EQ(BlockedLocks(DataPath(), IndexPath(), BlobPath()), std::set<std::string>{"record"});
  t.UnlockRecord(leftRecord);
  EXPECT_EQ(BlockedLocks(DataPath(), IndexPath(), BlobPath()), std::set<std::string>{});
  ASSERT_TRUE(GotoId(t, 9));
  EXPECT_EQ(CheckTable(t), "");
  EXPECT_EQ(RowsOnDisk().size(), 6u);
}

}  // namespace
