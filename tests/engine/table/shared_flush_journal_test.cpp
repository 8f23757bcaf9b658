// A shared write's flush keeps the before-images of what it overwrites from
// memory where memory holds the file's bytes. Whatever write fails, the three
// files must come back byte for byte: on an encrypted table, after another
// cursor changed the table under this one's caches, and with bytes on disk
// that decoding drops (the header's spare bytes).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>

#include "engine/file_session.h"
#include "support/file_faults/fault_injection.h"
#include "write_fixture.h"

using namespace write_test;
namespace fault = platform::fault;

namespace {

struct Write {
  const char* name;
  std::function<void(TDataFile&)> run;
};

const Write kWrites[] = {
    {"insert", [](TDataFile& t) { InsertRow(t, {1000, "fifty", 5, std::string(900, 'f')}); }},
    {"modify",
     [](TDataFile& t) {
       ASSERT_TRUE(GotoId(t, 7));
       std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
       ASSERT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
       FillBuffer(t, buffer.data(), {7, "seven again", 70, std::string(1300, 's')});
       try {
         t.ModifyRecord(buffer.data(), true);
       } catch (...) {
         CloseBlobs(t, buffer.data());
         try {
           t.UnlockRecord(0);
         } catch (...) {
         }
         throw;
       }
       CloseBlobs(t, buffer.data());
     }},
    {"delete",
     [](TDataFile& t) {
       ASSERT_TRUE(GotoId(t, 3));
       t.DeleteRecord();
     }},
};

class SharedFlushJournalTest : public WriteTest {
 protected:
  // rows: 40 keep every index in one page; 400 give the name and score
  // indexes internal pages, whose subtree counts every write changes.
  void MakeTable(bool encrypted, int32_t rows = 40) {
    rows_ = rows;
    TableSchema spec = JournalTable();
    spec.encrypted = encrypted;
    spec.password = encrypted ? "journal" : "";
    Create(spec);
    if (encrypted) GetEngineSession()->AddPassword("journal");
    TDataFile t;
    Open(t, true);
    for (int32_t id = 1; id <= rows; ++id)
      InsertRow(t, {id, "row " + std::to_string(id % 9), id % 5, std::string(static_cast<size_t>(id * 37 % 700), 'm')});
  }

  // Sets bytes that no decoding keeps: the data header's spare bytes. (The
  // unused end of an index page must stay zero: bytes there are damage.)
  void ScribbleUnusedBytes() {
    std::fstream data(DataPath(), std::ios::in | std::ios::out | std::ios::binary);
    data.seekp(120);
    data.write("spare!", 6);
  }

  std::string Files() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX") + "|" + dir_.Read("t.BLB"); }

  // From the state saved as ".base", the write fails at each of its file
  // writes in turn, with the cursor's caches warm and another cursor's
  // change made after they were filled (then, with scribble, unused bytes
  // set behind both cursors' backs).
  void FailEachWrite(const Write& w, bool scribble) {
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 200) << "the write never got through";
      SCOPED_TRACE(std::string(w.name) + ", failing write " + std::to_string(k));
      Restore(".base");
      TDataFile t, peer;
      Open(t);
      Open(peer);
      // Warm caches: every row, its pages and the memo blocks of the rows written.
      ASSERT_EQ(AllRows(t).size(), static_cast<size_t>(rows_));
      for (int32_t id : {3, 7}) {
        ASSERT_TRUE(GotoId(t, id));
        std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
        ASSERT_EQ(t.GetCurrentRecord(buffer.data(), false), ec::None);
        ReadRow(t, buffer.data());
      }
      // The peer's change: a record, index pages and BLOB blocks near the
      // ones the write touches.
      ASSERT_TRUE(GotoId(peer, 4));
      peer.DeleteRecord();
      if (scribble) ScribbleUnusedBytes();
      const std::string before = Files();
      int64_t injected = 0;
      bool failed = false;
      {
        fault::ScopedFaults faults;
        fault::FailNth(fault::Op::kWrite, k, EIO);
        try {
          w.run(t);
        } catch (const EVarnelEngineError&) {
          failed = true;
        }
        injected = fault::Injected();
      }
      if (failed) {
        ASSERT_EQ(Files(), before);
        w.run(t);  // the same cursor, nothing failing now
      }
      ASSERT_EQ(CheckOnDisk(), "");
      if (injected == 0) break;
    }
  }

  void Save(const std::string& suffix) {
    for (const char* ext : {"DAT", "IDX", "BLB"}) Copy(std::string("t.") + ext, std::string("t.") + ext + suffix);
  }
  void Restore(const std::string& suffix) {
    for (const char* ext : {"DAT", "IDX", "BLB"}) Copy(std::string("t.") + ext + suffix, std::string("t.") + ext);
  }
  void Copy(const std::string& from, const std::string& to) {
    std::ofstream(dir_.Path(to), std::ios::binary | std::ios::trunc) << dir_.Read(from);
  }

  int32_t rows_ = 40;
};

TEST_F(SharedFlushJournalTest, FailedWritesPutPlainTablesBackByteForByte) {
  MakeTable(false);
  Save(".base");
  for (const Write& w : kWrites) FailEachWrite(w, true);
}

TEST_F(SharedFlushJournalTest, FailedWritesPutDeeperTreesBackByteForByte) {
  MakeTable(false, 400);
  Save(".base");
  for (const Write& w : kWrites) FailEachWrite(w, false);
}

TEST_F(SharedFlushJournalTest, FailedWritesPutEncryptedTablesBackByteForByte) {
  MakeTable(true);
  Save(".base");
  for (const Write& w : kWrites) FailEachWrite(w, false);
}

// A memo larger than the block cache reaches the file before the flush, to
// make room: a failure anywhere cuts the BLOB file back.
TEST_F(SharedFlushJournalTest, FailedSaveOfAMemoLargerThanTheCachePutsTheFilesBackByteForByte) {
  MakeTable(false);
  Save(".base");
  std::string memo(600000, 'l');
  for (size_t i = 0; i < memo.size(); i += 977) memo[i] = static_cast<char>('a' + i % 26);
  FailEachWrite({"large insert", [&](TDataFile& t) { InsertRow(t, {1000, "large", 5, memo}); }}, false);
  TDataFile t;
  Open(t);
  ASSERT_TRUE(GotoId(t, 1000));
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  ASSERT_EQ(t.GetCurrentRecord(buffer.data(), false), ec::None);
  EXPECT_TRUE(ReadRow(t, buffer.data()).memo == memo);
}

// Every write failing from the kth on: the flush cannot put the files back
// either, so its journal must stay for the next cursor to play back.
TEST_F(SharedFlushJournalTest, FailedWritesThatCannotBePutBackAreUndoneByTheNextOpen) {
  MakeTable(false);
  Save(".base");
  std::vector<Row> before;
  {
    TDataFile t;
    Open(t);
    before = AllRows(t);
  }
  for (const Write& w : kWrites) {
    for (int k = 1;; ++k) {
      ASSERT_LT(k, 200) << "the write never got through";
      SCOPED_TRACE(std::string(w.name) + ", every write failing from " + std::to_string(k));
      Restore(".base");
      int64_t injected = 0;
      {
        TDataFile t;
        Open(t);
        fault::ScopedFaults faults;
        fault::FailNth(fault::Op::kWrite, k, EIO, -1);
        try {
          w.run(t);
        } catch (const EVarnelEngineError&) {
        }
        injected = fault::Injected();
      }
      if (injected == 0) break;
      TDataFile fresh;
      Open(fresh);
      ASSERT_EQ(AllRows(fresh), before);
      ASSERT_EQ(CheckOnDisk(), "");
    }
  }
}

// Another cursor's insert between two writes of this one grows the files
// this one measured before: failing the second write keeps what it added.
TEST_F(SharedFlushJournalTest, FailedWriteAfterAPeersInsertKeepsThePeersRow) {
  MakeTable(false);
  for (int k = 1; k <= 14; ++k) {
    SCOPED_TRACE(k);
    TDataFile t, peer;
    Open(t);
    Open(peer);
    InsertRow(t, {200 + 2 * k, "mine", 1, std::string(600, 'a')});
    InsertRow(peer, {201 + 2 * k, "peer", 2, std::string(3000, 'p')});
    const std::string before = Files();
    bool failed = false;
    {
      fault::ScopedFaults faults;
      fault::FailNth(fault::Op::kWrite, k, EIO);
      try {
        InsertRow(t, {300 + k, "second", 3, std::string(2000, 's')});
      } catch (const EVarnelEngineError&) {
        failed = true;
      }
    }
    if (failed) {
      EXPECT_EQ(Files(), before);
    }
    ASSERT_EQ(CheckOnDisk(), "");
  }
}

// A write whose flush succeeds leaves the next one's before-images right:
// failing the second of two writes puts the files back as the first left them.
TEST_F(SharedFlushJournalTest, SecondWriteAfterAFlushRestoresTheFirstsResult) {
  MakeTable(false);
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE(k);
    TDataFile t;
    Open(t);
    InsertRow(t, {100 + k, "first", 1, std::string(600, 'a')});
    const std::string before = Files();
    bool failed = false;
    {
      fault::ScopedFaults faults;
      fault::FailNth(fault::Op::kWrite, k, EIO);
      try {
        ASSERT_TRUE(GotoId(t, 100 + k));
        t.DeleteRecord();
      } catch (const EVarnelEngineError&) {
        failed = true;
      }
    }
    if (failed) {
      EXPECT_EQ(Files(), before);
    }
    ASSERT_EQ(CheckOnDisk(), "");
  }
}

}  // namespace
