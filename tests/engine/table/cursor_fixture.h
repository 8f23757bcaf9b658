// A table for the cursor tests: 100 live rows among 105 physical records
// (records 21, 42, 63, 84 and 105 deleted), written straight through the
// record cache and the index file.
//   Id    Integer, primary index        1 .. 100 in physical order
//   Name  String(10), "ByName" unique, case-insensitive: "n001" .. "n100"
//   Grp   Integer, "ByGrp" non-unique: Id mod 10
//   "ByIdDown": Id, a descending index
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/expr/expression_node.h"
#include "support/expression_nodes.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/table_fixture.h"

inline constexpr uint8_t kByName = 1, kByGrp = 2, kByIdDown = 3;

class CursorTest : public TableTest {
 protected:
  static TableSchema CursorTable() {
    return TableSchema()
        .Field("Id", fcInteger)
        .Field("Name", fcString, 10)
        .Field("Grp", fcInteger)
        .Primary({1})
        .Index("ByName", {2}, kUnique | kCaseInsensitive)
        .Index("ByGrp", {3}, kDuplicates)
        .Index("ByIdDown", {1}, kUnique | kDescending);
  }

  static bool DeletedSlot(uint32_t n) { return n % 21 == 0; }

  // Creates the table (name), in memory when asked.
  void Fill(bool inMemory = false, const std::string& name = "t.DAT") {
    CursorTable().Create(inMemory ? name : dir_.Path(name),
                         inMemory ? testing_support::TableStore::InMemory : testing_support::TableStore::OnDisk);
    TDataFile t;
    t.SetInMemory(inMemory);
    t.SetExclusive(true);
    t.SetFileName(inMemory ? name : dir_.Path(name));
    t.Open();
    TIndexFile& index = *t.IndexFile();
    int32_t id = 0;
    for (uint32_t n = 1; n <= 105; ++n) {
      TRecord* r = t.AllocateRecord();
      r->InitNew();
      if (DeletedSlot(n)) continue;
      uint8_t* b = r->GetBuffer();
      ++id;
      Put(t, b, 1, id);
      char text[32] = {};  // the writer copies the field's whole storage size
      std::snprintf(text, sizeof text, "n%03d", static_cast<int>(id));
      t.SetFieldValue(false, 2, b, reinterpret_cast<const uint8_t*>(text), false);
      Put(t, b, 3, id % 10);
      for (int s = 0; s <= index.GetIndexCount(); ++s) {
        index.SelectIndex(static_cast<uint8_t>(s));
        std::vector<uint8_t> key(index.KeyLength(), 0);
        t.BuildKey(static_cast<uint8_t>(s), b, key.data(), b);
        index.InsertKey(key.data(), n);
      }
    }
    for (uint32_t n = 21; n <= 105; n += 21) t.FreeRecord(t.GetRecord(n, 1, rdForward));
    index.SelectIndex(kDeletedSlot);
    for (uint32_t n = 1; n <= 105; ++n) {
      const uint8_t* b = t.GetRecord(n, 1, rdForward)->GetBuffer();
      std::vector<uint8_t> key(index.KeyLength(), 0);
      t.BuildDeletedKey(b, key.data(), b);
      index.InsertKey(key.data(), n);
    }
    index.CountRecords();
    t.Close();
  }

  // Opens a cursor on the table, shared unless asked.
  std::unique_ptr<TDataFile> Cursor(bool inMemory = false, bool exclusive = false,
                                    const std::string& name = "t.DAT") {
    auto t = std::make_unique<TDataFile>();
    t->SetInMemory(inMemory);
    t->SetExclusive(exclusive);
    t->SetFileName(inMemory ? name : dir_.Path(name));
    t->Open();
    return t;
  }

  static void Put(TDataFile& t, uint8_t* record, uint16_t field, int32_t value) {
    uint8_t bytes[4];
    le::PutI32(bytes, value);
    t.SetFieldValue(false, field, record, bytes, false);
  }
  static int32_t IntField(TDataFile& t, const uint8_t* record, uint16_t field) {
    uint8_t bytes[4] = {};
    bool isNull = true;
    t.GetFieldValue(false, field, record, bytes, isNull);
    return isNull ? -1 : le::GetI32(bytes);
  }
  // Id of the current record, 0 without one.
  static int32_t CurrentId(TDataFile& t) {
    const uint8_t* b = t.GetCurrentRecordBuffer();
    return b ? IntField(t, b, 1) : 0;
  }
  // A record image carrying the given field values (others NULL).
  static std::vector<uint8_t> Row(TDataFile& t, int32_t id, const char* name = nullptr, int32_t grp = -1) {
    std::vector<uint8_t> b(static_cast<size_t>(t.GetRecordSize()), 0);
    if (id >= 0) Put(t, b.data(), 1, id);
    if (name) {
      char text[32] = {};
      std::snprintf(text, sizeof text, "%s", name);
      t.SetFieldValue(false, 2, b.data(), reinterpret_cast<const uint8_t*>(text), false);
    }
    if (grp >= 0) Put(t, b.data(), 3, grp);
    return b;
  }
  // Ids read with GetNextRecord from the cursor's position to the end.
  static std::vector<int32_t> ReadForward(TDataFile& t) {
    std::vector<int32_t> ids;
    std::vector<uint8_t> b(static_cast<size_t>(t.GetRecordSize()));
    while (t.GetNextRecord(b.data()) == ec::None) ids.push_back(IntField(t, b.data(), 1));
    return ids;
  }
  static std::vector<int32_t> ReadBackward(TDataFile& t) {
    std::vector<int32_t> ids;
    std::vector<uint8_t> b(static_cast<size_t>(t.GetRecordSize()));
    while (t.GetPriorRecord(b.data()) == ec::None) ids.push_back(IntField(t, b.data(), 1));
    return ids;
  }

  // Grp <> value, as an expression tree the caller owns.
  static ExpressionPtr GrpNotEqual(TDataFile& t, int32_t value) {
    return OperatorNode(nkBinary, opNotEqual, ColumnNode(t.GetFieldDesc(false, 3)), ConstantNode(IntValue(value)));
  }
  // Adds (and activates when asked) the filter Grp <> value.
  static TFilterHandle AddGrpFilter(TDataFile& t, int32_t value, bool active) {
    TFilterHandle handle;
    EXPECT_EQ(t.AddFilter(nullptr, nullptr, 0, GrpNotEqual(t, value), nullptr, false, handle), ec::None);
    if (active) {
      EXPECT_EQ(t.ActivateFilter(handle), ec::None);
    }
    return handle;
  }
};
