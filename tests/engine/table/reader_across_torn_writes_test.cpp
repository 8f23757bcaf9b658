// A reader that keeps its cursor, with its caches and headers, across a
// write left torn (a writer process that dies at any moment, a write whose
// undo fails too): the next reads show the table as a cursor opened
// afterwards shows it, whether or not the reader looked for the journal
// left behind (it looks only when a change counter moved).
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "old_or_new_fixture.h"
#include "support/file_faults/fault_injection.h"

namespace {

using namespace write_test;
namespace fault = platform::fault;

class ReaderAcrossTornWrites : public OldOrNewTest {
 protected:
  // The row with id through cursor t ("none" when it has none).
  static std::string RowText(TDataFile& t, int32_t id) {
    if (!GotoId(t, id)) return "none";
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    if (t.GetCurrentRecord(buffer.data(), false) != ec::None) return "unread";
    const Row row = ReadRow(t, buffer.data());
    return row.name + " " + std::to_string(row.score) + " " + row.memo;
  }

  // The ids of the rows in the order of index name.
  static std::vector<int32_t> IdsInOrder(TDataFile& t, const std::string& name) {
    std::vector<int32_t> ids;
    std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
    t.SelectIndexByName(name);
    t.First();
    while (t.GetNextRecord(buffer.data()) == ec::None) ids.push_back(GetInt(t, buffer.data(), kId));
    return ids;
  }

  // A reader opened before the writer, which has read row 1 only, reads the
  // rows in the order of each secondary index (pages it never cached), row
  // id (a record it never cached, then its memo) and the whole table, and
  // answers as a cursor opened after it.
  void ExpectReadAsNew(TDataFile& reader, int32_t id, const std::string& where) {
    const std::vector<int32_t> byScore = IdsInOrder(reader, "ByScore");
    const std::vector<int32_t> byName = IdsInOrder(reader, "ByName");
    const std::string row = RowText(reader, id);
    const std::map<int32_t, Row> rows = ById(AllRows(reader));
    reader.Close();
    TDataFile fresh;
    Open(fresh);
    EXPECT_EQ(row, RowText(fresh, id)) << where;
    EXPECT_EQ(byScore, IdsInOrder(fresh, "ByScore")) << where;
    EXPECT_EQ(byName, IdsInOrder(fresh, "ByName")) << where;
    EXPECT_TRUE(rows == ById(AllRows(fresh))) << where;
    EXPECT_EQ(CheckTable(fresh), "") << where;
  }

  // The same at every write point of op.
  void ReadAcrossEveryDeath(int32_t id, const std::function<void(TDataFile&)>& op) {
    int points = 0;
    for (int n = 1;; ++n) {
      Reset();
      TDataFile reader;
      Open(reader);
      ASSERT_TRUE(GotoId(reader, 1));
      const bool died = DiesAt(n, false, op);
      ExpectReadAsNew(reader, id, "death at write " + std::to_string(n));
      if (::testing::Test::HasFailure() || !died) break;
      ++points;
    }
    EXPECT_GT(points, 3);
  }
};

TEST_F(ReaderAcrossTornWrites, AReaderAcrossAModifyKilledAtAnyWriteReadsWhatANewCursorReads) {
  ReadAcrossEveryDeath(7, [](TDataFile& t) { ModifyRow(t, VersionOf(7, 1)); });
}

TEST_F(ReaderAcrossTornWrites, AReaderAcrossAMemoLargerThanTheBlockCacheKilledAtAnyWriteReadsWhatANewCursorReads) {
  // Its blocks reach the file before the flush, to make room in the cache.
  Row large = VersionOf(7, 1);
  large.memo.resize(600000);
  for (size_t i = 0; i < large.memo.size(); ++i) large.memo[i] = static_cast<char>('a' + i * 7 % 26);
  ReadAcrossEveryDeath(7, [&](TDataFile& t) { ModifyRow(t, large); });
}

TEST_F(ReaderAcrossTornWrites, AReaderAcrossADeleteKilledAtAnyWriteReadsWhatANewCursorReads) {
  ReadAcrossEveryDeath(12, [](TDataFile& t) { DeleteRow(t, 12); });
}

TEST_F(ReaderAcrossTornWrites, AReaderAcrossAnInsertKilledAtAnyWriteReadsWhatANewCursorReads) {
  ReadAcrossEveryDeath(100, [](TDataFile& t) { InsertRow(t, VersionOf(100, 0)); });
}

}  // namespace

TEST_F(ReaderAcrossTornWrites, AReaderAcrossAPlaybackKilledAtAnyWriteReadsWhatANewCursorReads) {
  const auto modify = [](TDataFile& t) { ModifyRow(t, VersionOf(7, 1)); };
  // The modify's writes: it dies at every one before the last.
  int writes = 1;
  for (Reset(); DiesAt(writes, false, modify); Reset()) ++writes;
  // Killed at its last write it leaves its journal and every file changed;
  // the open of another process plays it back, and is killed at each write
  // of that.
  int playbacks = 0;
  for (int n : {writes - 1}) {
    for (int k = 1;; ++k) {
      Reset();
      TDataFile reader;
      Open(reader);
      ASSERT_TRUE(GotoId(reader, 1));
      ASSERT_TRUE(DiesAt(n, false, modify));
      ASSERT_GT(platform::SizeExactly(dir_.Path("t.JNL")), 0);
      const bool playerDied = DiesAt(k, false, [](TDataFile&) {}, true);
      ExpectReadAsNew(reader, 7, "writer dead at write " + std::to_string(n) + ", player at " + std::to_string(k));
      if (::testing::Test::HasFailure()) return;
      if (!playerDied) break;
      ++playbacks;
    }
  }
  EXPECT_GT(playbacks, 3);
}

TEST_F(ReaderAcrossTornWrites, AReaderAcrossAWriteWhoseUndoFailsReadsWhatANewCursorReads) {
  // The modify's kth write fails, and so do the first writes of the flush's
  // undo: some of what it wrote stays, with its journal.
  int torn = 0;
  for (int k = 1;; ++k) {
    bool failed = false;
    for (int count : {2, 3, 4, 6}) {
      Reset();
      TDataFile reader;
      Open(reader);
      ASSERT_TRUE(GotoId(reader, 1));
      {
        TDataFile writer;
        Open(writer);
        fault::ScopedFaults faults;
        fault::FailNth(fault::Op::kWrite, k, EIO, count);
        try {
          ModifyRow(writer, VersionOf(7, 1));
        } catch (const EVarnelEngineError&) {
          failed = true;
        }
      }
      if (!failed) break;
      if (platform::SizeExactly(dir_.Path("t.JNL")) > 0) ++torn;
      ExpectReadAsNew(reader, 7, "write " + std::to_string(k) + " failing, " + std::to_string(count) + " in all");
      if (::testing::Test::HasFailure()) return;
    }
    if (!failed) break;
  }
  EXPECT_GT(torn, 0);
}
