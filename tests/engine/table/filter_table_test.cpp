// Cursor filters on a real table: the data file's own keys, field lookup by
// name and record reads give the same records through an index as the
// evaluator gives record by record.
#include <random>

#include "engine/data_file_fixture.h"
#include "engine/index/index_file.h"
#include "filter_fixture.h"

namespace {

// Sixty generated records are written through a real TDataFile, and a fixed list of condition
// trees is answered over them in two ways. SetUp opens the table and defines the indexes, then
// sets the fields of each record, builds its keys with the table's own functions and inserts them
// one index at a time. Filtered runs a tree through the index file's filter list, while Expected
// reads each record and asks the evaluator. Both give ascending record numbers, so the lists can
// be compared directly.
class FilterOnTableTest : public EngineTest {
 protected:
  void SetUp() override {
    WriteTable(path_, TableSchema()
                          .Field("Id", fcInteger, 0, fsAutoInc)
                          .Field("Name", fcString, 6)
                          .Field("Qty", fcSmallInt)
                          .Field("Done", fcBoolean));
    table_.SetExclusive(true);
    table_.SetFileName(path_);
    table_.Open();
    TIndexFile& index = *table_.IndexFile();
    const uint16_t id[16] = {1}, name[16] = {2}, qty[16] = {3}, done[16] = {4};
    const uint8_t flags[16] = {};
    index.DefinePrimaryIndex(5, 1, false, false, true, id, flags);
    // One byte for the NULL flag and four for the record-ID suffix of a non-unique index: a
    // two-byte Qty gives 7.
    auto length = [&](uint16_t n) {
      return static_cast<uint16_t>(table_.GetFieldDesc(false, n).storageSize + 1 + 4);
    };
    index.AddIndex("ByName", length(2), 1, false, true, false, name, flags);
    index.AddIndex("ByNameCase", length(2), 1, true, false, false, name, flags);
    index.AddIndex("ByQty", length(3), 1, true, false, false, qty, flags);
    index.AddIndex("ByDone", length(4), 1, false, false, false, done, flags);
    // The engine's sequence is fixed by the C++ standard and is reduced with % rather than a
    // distribution, so every platform gets the same records.
    std::mt19937 rng(7);
    const char* names[] = {"apple", "Apple", "APRIL", "b", "", "ap", "zz"};
    for (int i = 0; i < 60; ++i) {
      TRecord* r = table_.AllocateRecord();
      r->InitNew();
      uint8_t* buffer = r->GetBuffer();
      uint8_t text[251] = {};
      std::strcpy(reinterpret_cast<char*>(text), names[rng() % 7]);
      table_.SetFieldValue(false, 2, buffer, text, false);
      uint8_t qtyValue[2];
      // Quantities run from -3 to 3 and are stored in two's complement, -3 as 0xFFFD.
      le::PutU16(qtyValue, static_cast<uint16_t>(static_cast<int16_t>(rng() % 7) - 3));
      // One quantity in five is NULL. The value is drawn first either way, so each record uses the
      // same number of draws.
      table_.SetFieldValue(false, 3, buffer, rng() % 5 ? qtyValue : nullptr, false);
      uint8_t doneValue[2];
      le::PutU16(doneValue, static_cast<uint16_t>(rng() % 2 ? 0xFFFF : 0));
      table_.SetFieldValue(false, 4, buffer, rng() % 4 ? doneValue : nullptr, false);
      r->SetModified();
      std::vector<uint8_t> key(kPageEntryBytes);
      for (int s = 0; s <= index.GetIndexCount(); ++s) {
        // InsertKey works on the selected index, so the selection has to come before each
        // insertion.
        index.SelectIndex(static_cast<uint8_t>(s));
        table_.BuildKey(static_cast<uint8_t>(s), buffer, key.data(), buffer);
        index.InsertKey(key.data(), r->RecordNumber());
      }
      index.SelectIndex(kDeletedSlot);
      // Live records need an entry here too, as the deleted index covers every record.
      table_.BuildDeletedKey(buffer, key.data(), buffer);
      index.InsertKey(key.data(), r->RecordNumber());
    }
    index.CountRecords();
  }

  // Records passing node, by the evaluator over the table's records.
  std::vector<uint32_t> Expected(const ExpressionNode& node) {
    std::vector<uint32_t> result;
    std::vector<uint8_t> record;
    for (uint32_t n = 1; n <= table_.GetPhysicalRecordCount(); ++n) {
      // No deleted flag is checked, because SetUp deletes no record.
      table_.ReadRecordForFilter(n, 1, record);
      ExpressionValue v;
      EvaluationContext ctx;
      ctx.Record = record.data();
      ctx.ColumnValue = [&](void*, const void* rec, const ExpressionNode& c, ExpressionValue& out) {
        ReadFieldForFilter(table_.GetFieldDesc(false, c.FieldNumber),
                           static_cast<const uint8_t*>(rec), out);
        return true;
      };
      EvaluateExpressionValue(node, ctx, v);
      if (IsTrueValue(v)) result.push_back(n);
    }
    return result;
  }

  std::vector<uint32_t> Filtered(const ExpressionNode& node) {
    TIndexFile& index = *table_.IndexFile();
    TFilterHandle handle;
    // The filter list gets a copy, so the caller can pass the same tree to Expected.
    EXPECT_EQ(index.AddFilter(nullptr, nullptr, 0, CopyExpression(&node), nullptr, false, handle),
              ec::None);
    EXPECT_EQ(index.ActivateFilter(handle), ec::None);
    index.PrepareFilters();
    index.CombineFilters();
    // The records are copied out of the cursor bitmap before the filter is dropped; dropping it
    // lets the next call start with its own filter alone.
    std::vector<uint32_t> result = BitmapRecords(index.CursorBitmap().Data(), index.BitmapSize(),
                                                 table_.GetPhysicalRecordCount());
    EXPECT_EQ(index.DropFilter(handle), ec::None);
    return result;
  }

  ExpressionPtr Column(uint16_t n) { return ColumnNode(table_.GetFieldDesc(false, n)); }

  // path_ is built from dir_ and so must follow it. table_ comes last and is therefore destroyed
  // before the folder object.
  testing_support::TempDir dir_;
  std::string path_ = dir_.Path("goods.DAT");
  TDataFile table_;
};

TEST_F(FilterOnTableTest, IndexAnswersAsRecordsDo) {
  auto prefix = [&](const char* text, uint8_t partial, bool ci, uint32_t op) {
    auto n = OperatorNode(nkCompare, op, Column(2), ConstantNode(TextValue(text)));
    n->PartialLength = partial;
    n->CaseInsensitive = ci ? 1 : 0;
    return n;
  };
  std::vector<ExpressionPtr> trees;
  // Ignoring case, "apple", "Apple", "APRIL" and "ap" begin with these two letters; in the next
  // tree, where case counts, only "APRIL" does.
  trees.push_back(prefix("ap", 2, true, opEqual));
  trees.push_back(prefix("AP", 2, false, opEqual));
  trees.push_back(prefix("apple", 0, true, opNotEqual));
  trees.push_back(prefix("APPLE", 9, false, opEqual));
  for (uint32_t op : {opEqual, opNotEqual, opGreater, opLess, opGreaterEqual, opLessEqual}) {
    trees.push_back(OperatorNode(nkBinary, op, Column(3), ConstantNode(IntValue(1, fcSmallInt))));
    // -32768 is the lowest value of the type, so "less than" must give an empty range and not wrap
    // round.
    trees.push_back(
        OperatorNode(nkBinary, op, Column(3), ConstantNode(IntValue(-32768, fcSmallInt))));
    trees.push_back(OperatorNode(nkBinary, op, Column(2), ConstantNode(TextValue("Apple"))));
    trees.push_back(
        OperatorNode(nkBinary, op, Column(4), ConstantNode(IntValue(0xFFFF, fcBoolean))));
    trees.push_back(OperatorNode(nkBinary, op, Column(3), ConstantNode(NullValue())));
  }
  trees.push_back(OperatorNode(nkUnary, opIsNull, Column(3)));
  trees.push_back(
      OperatorNode(nkBinary, opAnd, Column(4), OperatorNode(nkUnary, opIsNotNull, Column(3))));
  // This tree has to stay last, since the final check takes it from trees.back().
  trees.push_back(OperatorNode(nkBinary, opAnd, OperatorNode(nkUnary, opIsNotNull, Column(3)),
                               ConstantNode(IntValue(0, fcBoolean))));
  for (const ExpressionPtr& t : trees) {
    // The message reads t->Left, so every tree in the list needs a left operand.
    EXPECT_EQ(Filtered(*t), Expected(*t))
        << t->Kind << " " << t->Operator << " " << t->Left->FieldNumber;
  }
  // Equal lists alone would not show an error common to both paths, so this result is also checked
  // by itself.
  EXPECT_TRUE(Filtered(*trees.back()).empty());  // a constant FALSE gives no rows
}

}  // namespace
