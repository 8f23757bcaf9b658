// Record-write tests: a journal table (unique Id, two non-unique secondary
// indexes, a memo), rows put in and read back through the engine, and a
// checker of a whole table's consistency.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/index/index_file.h"
#include "engine/index/index_tree.h"
#include "engine/format/le_codec.h"
#include "support/index_tree_checker.h"
#include "engine/table_fixture.h"

namespace write_test {

struct Row {
  int32_t id = 0;
  std::string name;
  int32_t score = 0;
  std::string memo;
  bool operator==(const Row&) const = default;
};

inline constexpr uint16_t kId = 1, kName = 2, kScore = 3, kMemo = 4;

// Id under the primary index, "ByName" and "ByScore" non-unique; Score must
// not be below 0.
inline TableSchema JournalTable() {
  TableSchema spec = TableSchema()
                         .Field("Id", fcInteger)
                         .Field("Name", fcString, 20)
                         .Field("Score", fcInteger)
                         .Field("Memo", fcBlob, 0, fsMemo)
                         .Primary({kId})
                         .Index("ByName", {kName}, kDuplicates)
                         .Index("ByScore", {kScore}, kDuplicates);
  spec.fields[kScore - 1].minimum = "0";
  return spec;
}

inline void PutInt(TDataFile& t, uint8_t* buffer, uint16_t field, int32_t value) {
  uint8_t bytes[4];
  le::PutI32(bytes, value);
  t.SetFieldValue(true, field, buffer, bytes, false);
}

inline void PutText(TDataFile& t, uint8_t* buffer, uint16_t field, const std::string& text) {
  std::vector<uint8_t> bytes(256, 0);
  std::memcpy(bytes.data(), text.data(), text.size());
  t.SetFieldValue(true, field, buffer, bytes.data(), false);
}

inline int32_t GetInt(TDataFile& t, const uint8_t* buffer, uint16_t field) {
  uint8_t bytes[4] = {};
  bool isNull = true;
  t.GetFieldValue(true, field, buffer, bytes, isNull);
  return le::GetI32(bytes);
}

// Fills buffer with row; the memo is opened and written (the handle stays
// in the buffer until CloseBlobs).
inline void FillBuffer(TDataFile& t, uint8_t* buffer, const Row& row) {
  PutInt(t, buffer, kId, row.id);
  PutText(t, buffer, kName, row.name);
  PutInt(t, buffer, kScore, row.score);
  ASSERT_EQ(t.OpenBlob(true, kMemo, buffer), ec::None);
  ASSERT_EQ(t.TruncateBlob(true, kMemo, buffer, 0), ec::None);
  if (!row.memo.empty()) {
    ASSERT_EQ(t.WriteBlob(true, kMemo, buffer, 0, row.memo.data(), static_cast<int32_t>(row.memo.size())),
              ec::None);
  }
}

inline void CloseBlobs(TDataFile& t, uint8_t* buffer) {
  if (t.IsBlobOpen(true, kMemo, buffer)) {
    EXPECT_EQ(t.CloseBlob(true, kMemo, buffer), ec::None);
  }
}

// The row in buffer, its memo read through an open BLOB of a copy.
inline Row ReadRow(TDataFile& t, const uint8_t* buffer) {
  Row row;
  row.id = GetInt(t, buffer, kId);
  uint8_t text[21] = {};
  bool isNull = true;
  t.GetFieldValue(true, kName, buffer, text, isNull);
  row.name = reinterpret_cast<const char*>(text);
  row.score = GetInt(t, buffer, kScore);
  std::vector<uint8_t> copy(buffer, buffer + t.LogicalRecordSize());
  if (t.OpenBlob(true, kMemo, copy.data()) != ec::None) throw std::runtime_error("memo not opened");
  int32_t size = 0;
  EXPECT_EQ(t.GetBlobSize(true, kMemo, copy.data(), size), ec::None);
  row.memo.assign(static_cast<size_t>(size), '\0');
  int32_t got = 0;
  if (size > 0) {
    EXPECT_EQ(t.ReadBlob(true, kMemo, copy.data(), 0, row.memo.data(), size, got), ec::None);
  }
  EXPECT_EQ(t.CloseBlob(true, kMemo, copy.data()), ec::None);
  return row;
}

inline void InsertRow(TDataFile& t, const Row& row) {
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  t.InitRecord(buffer.data());
  FillBuffer(t, buffer.data(), row);
  try {
    t.InsertRecord(buffer.data());
  } catch (...) {
    CloseBlobs(t, buffer.data());
    throw;
  }
  CloseBlobs(t, buffer.data());
}

// Puts the cursor on the row with id under the primary index.
inline bool GotoId(TDataFile& t, int32_t id) {
  std::vector<uint8_t> key(static_cast<size_t>(t.LogicalRecordSize()), 0);
  PutInt(t, key.data(), kId, id);
  t.SelectIndex(0);
  std::vector<uint8_t> out(key.size());
  return t.FindKey(false, key.data(), 1, false, 0, out.data());
}

// Every live row in primary-index order.
inline std::vector<Row> AllRows(TDataFile& t) {
  std::vector<Row> rows;
  std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
  t.SelectIndex(0);
  t.First();
  while (t.GetNextRecord(buffer.data()) == ec::None) rows.push_back(ReadRow(t, buffer.data()));
  return rows;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "" when the table holds together, else the first fault found: record IDs
// unique among live records; the free chain acyclic, made of deleted records
// and holding every one of them; every index a sound tree whose entries are
// exactly the live records under their current keys (the header's record
// count among them); "Sys Deleted" one entry per physical record; each BLOB
// chain owned by its record, acyclic, and disjoint from the other chains and
// the free list, which is acyclic.
inline std::string CheckTable(TDataFile& t) {
  const DataHeader& h = t.Header();
  TIndexFile& ix = *t.IndexFile();
  const uint32_t next = h.nextRecordNumber;
  std::set<uint32_t> live, deleted, ids;
  for (uint32_t n = 1; n < next; ++n) {
    TRecord* r = t.GetRecord(n, 1, rdForward);
    if (r->IsDeleted()) {
      deleted.insert(n);
    } else {
      live.insert(n);
      if (!ids.insert(r->GetRecordID()).second) return "record ID used twice: " + std::to_string(r->GetRecordID());
    }
  }
  std::set<uint32_t> chain;
  for (uint32_t f = h.freeHead; f != 0;) {
    if (f >= next) return "free chain leaves the file";
    if (!chain.insert(f).second) return "free chain loops";
    TRecord* r = t.GetRecord(f, 1, rdForward);
    if (!r->IsDeleted()) return "live record in the free chain: " + std::to_string(f);
    f = r->GetNextFree();
  }
  if (chain != deleted) return "deleted records outside the free chain";

  const int lastSlot = ix.GetIndexCount();
  std::vector<int> slots;
  for (int s = 0; s <= lastSlot; ++s) slots.push_back(s);
  slots.push_back(kDeletedSlot);
  std::vector<uint8_t> key(4083);
  for (int slot : slots) {
    IndexDescriptor d = ix.GetIndexDescriptor(slot);
    uint32_t end = ix.GetEndOffset();
    IndexTree tree(ix.Cache(), slot, d, end);
    index_test::TreeView view;
    const std::string fault = index_test::TreeChecker(tree).Check(view);
    const std::string where = "index " + std::to_string(slot) + ": ";
    if (!fault.empty()) return where + fault;
    const bool sysDeleted = slot == kDeletedSlot;
    const size_t expected = sysDeleted ? live.size() + deleted.size() : live.size();
    if (view.records.size() != expected) return where + std::to_string(view.records.size()) + " keys";
    if (!sysDeleted && ix.Header().recordCount != live.size()) return where + "header count out of step";
    std::set<uint32_t> seen;
    ix.SelectIndex(static_cast<uint8_t>(slot));
    for (size_t i = 0; i < view.records.size(); ++i) {
      const uint32_t n = view.records[i];
      if (!seen.insert(n).second) return where + "record filed twice";
      if (n == 0 || n >= next) return where + "phantom key";
      TRecord* r = t.GetRecord(n, 1, rdForward);
      if (!sysDeleted && r->IsDeleted()) return where + "key of a deleted record";
      if (sysDeleted)
        t.BuildDeletedKey(r->GetBuffer(), key.data(), r->GetBuffer());
      else
        t.BuildKey(static_cast<uint8_t>(slot), r->GetBuffer(), key.data(), r->GetBuffer());
      if (std::memcmp(key.data(), view.keys[i].data(), d.keyLength) != 0) return where + "key out of step";
    }
  }
  ix.SelectIndex(0);

  if (!t.HasBlobFields()) return "";
  TBlobFile& blobs = *t.BlobFile();
  std::set<uint32_t> used;
  for (uint32_t n : live) {
    TRecord* r = t.GetRecord(n, 1, rdForward);
    for (uint16_t f = 1; f <= t.FieldCount(); ++f) {
      const FieldDescriptor& field = t.GetFieldDesc(false, f);
      if (field.type != fcBlob) continue;
      const int32_t first = le::GetI32(r->GetBuffer() + field.offset + 1);
      if (first < 0) return "a handle stored in record " + std::to_string(n);
      for (uint32_t b = static_cast<uint32_t>(first); b != 0;) {
        if (!blobs.IsValidLink(b)) return "BLOB link out of the file";
        if (!used.insert(b).second) return "BLOB block used twice";
        TBlock* block = blobs.GetBlock(b);
        if (block->OwnerRecord() != n) return "BLOB block of another record";
        b = block->NextBlock();
      }
    }
  }
  std::set<uint32_t> freeBlocks;
  for (uint32_t b = blobs.GetFreeListHead(); b != 0;) {
    if (!blobs.IsValidLink(b)) return "free BLOB link out of the file";
    if (!freeBlocks.insert(b).second) return "BLOB free list loops";
    if (used.count(b)) return "free BLOB block in a live chain";
    b = blobs.GetBlock(b)->NextBlock();
  }
  return "";
}

class WriteTest : public TableTest {
 protected:
  void CreateJournal() { Create(JournalTable()); }
  // Checks the table through a cursor of its own.
  std::string CheckOnDisk() {
    TDataFile check;
    Open(check);
    return CheckTable(check);
  }
  std::vector<Row> RowsOnDisk() {
    TDataFile check;
    Open(check);
    return AllRows(check);
  }
  std::string DataPath() const { return dir_.Path("t.DAT"); }
  std::string IndexPath() const { return dir_.Path("t.IDX"); }
  std::string BlobPath() const { return dir_.Path("t.BLB"); }
};

}  // namespace write_test
