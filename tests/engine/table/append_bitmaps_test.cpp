// Rows inserted into a table read in physical order, as a statement's
// answer table is written: after each insert the cursor's bitmaps, count
// and position are what a rebuild makes, and an appended row costs the
// same bitmap work whatever the table holds already.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/format/le_codec.h"
#include "engine/index/index_file.h"
#include "engine/table/data_file.h"
#include "engine/table_fixture.h"
#include "support/expression_nodes.h"

namespace {

// What a reader of the cursor can tell about its bitmaps.
struct CursorView {
  std::vector<uint8_t> cursorBits, notDeletedBits;
  int32_t bitmapSize = 0;
  int32_t recordCount = 0;
  int32_t position = 0;
  uint32_t current = 0;
  bool operator==(const CursorView&) const = default;
};

class AppendBitmapsTest : public TableTest {
 protected:

  static void Insert(TDataFile& t, int32_t id) {
    std::vector<uint8_t> row(static_cast<size_t>(t.GetRecordSize()));
    t.InitRecord(row.data());
    uint8_t value[4];
    le::PutI32(value, id);
    t.SetFieldValue(true, 1, row.data(), value, false);
    t.InsertRecord(row.data());
  }

  static CursorView View(TDataFile& t) {
    TIndexFile& index = *t.IndexFile();
    auto bytes = [](const RecordBitmap& b) { return std::vector<uint8_t>(b.Data(), b.Data() + b.Size()); };
    const TRecord* current = t.CurrentRecord();
    return {bytes(index.CursorBitmap()), bytes(index.NotDeletedBitmap()), index.BitmapSize(),
            t.GetRecordCount(),          t.GetSequenceNumber(),            current ? current->RecordNumber() : 0};
  }

  // The cursor as it stands, and as it stands once its bitmaps are rebuilt.
  static void ExpectAsRebuilt(TDataFile& t, const std::string& when) {
    const CursorView kept = View(t);
    t.ResetCursor();
    t.ResyncCursor();
    EXPECT_EQ(kept, View(t)) << when;
  }
};

TEST_F(AppendBitmapsTest, EveryInsertLeavesTheCursorAsARebuildOfItsBitmapsDoes) {
  for (bool exclusive : {true, false}) {
    const std::string name = exclusive ? "alone.DAT" : "shared.DAT";
    Create(IntTable(), name);
    TDataFile t;
    Open(t, exclusive, name);
    t.SelectIndex(kPhysicalOrder);
    // Across the byte edges (8, 9, 16, 17) and the word edges (64, 65).
    for (int32_t id = 1; id <= 70; ++id) {
      Insert(t, id);
      ExpectAsRebuilt(t, "exclusive " + std::to_string(exclusive) + ", row " + std::to_string(id));
      ASSERT_EQ(t.GetRecordCount(), id);
    }
    // A delete, the insert that reuses its record, and appends after them.
    t.GotoPosition(9);
    t.DeleteRecord();
    ExpectAsRebuilt(t, "after the delete");
    for (int32_t id = 71; id <= 74; ++id) {
      Insert(t, id);
      ExpectAsRebuilt(t, "row " + std::to_string(id) + " after the delete");
    }
    EXPECT_EQ(t.GetRecordCount(), 73);
  }
}

TEST_F(AppendBitmapsTest, AnActiveFilterStillSeesEachInsertedRowJudged) {
  Create(IntTable());
  TDataFile t;
  Open(t, true);
  t.SelectIndex(kPhysicalOrder);
  // Id > 10: the rows up to 10 are hidden.
  TFilterHandle handle;
  ASSERT_EQ(t.AddFilter(nullptr, nullptr, 0,
                        OperatorNode(nkBinary, opGreater, ColumnNode(t.GetFieldDesc(false, 1)),
                                     ConstantNode(IntValue(10))),
                        nullptr, false, handle),
            ec::None);
  ASSERT_EQ(t.ActivateFilter(handle), ec::None);
  for (int32_t id = 1; id <= 20; ++id) {
    Insert(t, id);
    ExpectAsRebuilt(t, "row " + std::to_string(id));
  }
  EXPECT_EQ(t.GetRecordCount(), 10);
}

TEST_F(AppendBitmapsTest, AnAppendedRowCostsTheSameBitmapWorkWhateverTheTableHolds) {
  Create(IntTable());
  TDataFile t;
  Open(t, true);
  t.SelectIndex(kPhysicalOrder);
  const TIndexFile& index = *t.IndexFile();
  // The work of each insert, for the first rows and for rows 1,001 to 1,064
  // (the same place in their bytes and words).
  std::vector<uint64_t> first, later;
  for (int32_t id = 1; id <= 1064; ++id) {
    const uint64_t before = index.BitmapBytesTouched();
    Insert(t, id);
    const uint64_t work = index.BitmapBytesTouched() - before;
    if (id <= 64) first.push_back(work);
    if (id > 1000) later.push_back(work);
  }
  EXPECT_EQ(first, later);
  // The record's byte in the two bitmaps, and a byte more in each when the
  // bitmaps grow.
  for (uint64_t work : later) EXPECT_LE(work, 4u);
}

}  // namespace
