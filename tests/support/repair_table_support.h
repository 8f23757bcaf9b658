// Test support for table repair, free of any test framework (the fuzz target
// uses it too): a small table with two BLOB fields and a secondary index,
// written record by record below the write operations, byte patches of its
// files, and an audit of every invariant a repaired table must hold.
//
// The table: Id Integer (primary index), Name String(20) (non-unique index
// "ByName"), Memo and Pic BLOB fields. Record size 46: Id at 9, Name at 14,
// Memo at 36, Pic at 41; records start at 127 + 4 x 768 = 3199.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/index/index_tree.h"
#include "engine/format/le_codec.h"
#include "engine/varnel_engine_error.h"
#include "support/index_tree_checker.h"
#include "support/table_schema.h"

namespace repair_test {

inline constexpr int kRecordSize = 46;
inline constexpr int kDataStart = 127 + 4 * 768;
inline constexpr int kIdAt = 9, kNameAt = 14, kMemoAt = 36, kPicAt = 41;
inline constexpr uint16_t kMemoField = 3, kPicField = 4;

struct Row {
  int32_t id = 0;
  std::string name;
  std::string memo;
  std::string pic;
  bool deleted = false;
  bool operator==(const Row&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{id " << row.id << ", " << row.name << ", memo " << row.memo.size() << " bytes, pic "
             << row.pic.size() << " bytes" << (row.deleted ? ", deleted}" : "}");
}

// An encrypted table gets the password "Zelvo".
inline void CreateTable(const std::string& path, bool encrypted = false) {
  testing_support::TableSchema spec = testing_support::TableSchema()
                                          .Field("Id", fcInteger)
                                          .Field("Name", fcString, 20)
                                          .Field("Memo", fcBlob, 0, fsMemo)
                                          .Field("Pic", fcBlob, 0, fsGraphic)
                                          .Primary({1})
                                          .Index("ByName", {2}, kDuplicates);
  if (encrypted) spec.Encrypt("Zelvo");
  spec.Create(path);
}

inline void StoreBlob(TDataFile& table, TRecord& record, uint16_t field, const std::string& value) {
  if (value.empty()) return;
  TBlobFile& blobs = *table.BlobFile();
  int32_t handle = 0;
  CheckEngineStatus(blobs.OpenBlob(0, field, record.RecordNumber(), handle));
  CheckEngineStatus(blobs.WriteBlob(handle, 0, value.data(), static_cast<int32_t>(value.size())));
  blobs.SetBlobRecordNumber(record.RecordNumber());
  blobs.SaveBlobs();
  blobs.StoreBlobPointers(false, record.GetBuffer());
  blobs.FreeBlobBuffers();
}

// Appends rows to the table's records through the record cache and the BLOB
// file, with no index keys (a repair files them). A deleted row is put on the
// free chain with its BLOB chains still in place.
inline void AppendRows(const std::string& path, const std::vector<Row>& rows) {
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  table.Open();
  std::vector<uint32_t> deleted;
  for (const Row& row : rows) {
    TRecord* record = table.AllocateRecord();
    record->InitNew();
    uint8_t id[4];
    le::PutU32(id, static_cast<uint32_t>(row.id));
    table.SetFieldValue(false, 1, record->GetBuffer(), id, false);
    uint8_t name[21] = {};
    std::memcpy(name, row.name.data(), std::min<size_t>(row.name.size(), 20));
    table.SetFieldValue(false, 2, record->GetBuffer(), name, false);
    StoreBlob(table, *record, kMemoField, row.memo);
    StoreBlob(table, *record, kPicField, row.pic);
    record->SetModified();
    if (row.deleted) deleted.push_back(record->RecordNumber());
  }
  // Deleted only now, so that no later row takes their slots.
  for (uint32_t r : deleted) table.FreeRecord(table.GetRecord(r, 1, rdForward));
  table.Close();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void PatchFile(const std::string& path, int64_t offset, const void* bytes, size_t n) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
}

inline void PatchU32(const std::string& path, int64_t offset, uint32_t value) {
  uint8_t bytes[4];
  le::PutU32(bytes, value);
  PatchFile(path, offset, bytes, 4);
}

inline void PatchU16(const std::string& path, int64_t offset, uint16_t value) {
  uint8_t bytes[2];
  le::PutU16(bytes, value);
  PatchFile(path, offset, bytes, 2);
}

inline void PatchF64(const std::string& path, int64_t offset, double value) {
  uint8_t bytes[8];
  le::PutF64(bytes, value);
  PatchFile(path, offset, bytes, 8);
}

inline uint32_t ReadU32(const std::string& path, int64_t offset) {
  const std::string bytes = ReadFile(path);
  if (offset < 0 || static_cast<size_t>(offset) + 4 > bytes.size()) return 0;
  return le::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

inline int64_t RecordAt(uint32_t record) { return kDataStart + int64_t{record - 1} * kRecordSize; }

// Repairs the closed table at path; returns the log.
inline std::vector<std::string> Repair(const std::string& path, std::vector<int32_t>* progress = nullptr) {
  std::vector<std::string> log;
  TDataFile table;
  table.SetExclusive(true);
  table.SetFileName(path);
  table.OnRepairLog = [&](void*, const std::string& message) { log.push_back(message); };
  if (progress)
    table.OnRepairProgress = [progress](void*, int32_t record, uint16_t percent) {
      progress->push_back(record);
      progress->push_back(percent);
    };
  table.RepairTable();
  return log;
}

namespace detail {

using KeySet = std::set<std::pair<std::vector<uint8_t>, uint32_t>>;

inline std::string CheckTree(TIndexFile& index, int slot, const KeySet& expected) {
  IndexDescriptor d = index.GetIndexDescriptor(slot);
  uint32_t end = index.GetEndOffset();
  IndexTree tree(index.Cache(), slot, d, end);
  index_test::TreeChecker checker(tree);
  index_test::TreeView view;
  const std::string fault = checker.Check(view);
  if (!fault.empty()) return "index " + std::to_string(slot) + ": " + fault;
  KeySet found;
  for (size_t i = 0; i < view.keys.size(); ++i) found.insert({view.keys[i], view.records[i]});
  if (found.size() != view.keys.size()) return "index " + std::to_string(slot) + " holds a key twice";
  if (found != expected) return "index " + std::to_string(slot) + " differs from a full scan";
  return {};
}

// The blocks of the chain from first, in order; empty when it loops.
inline std::vector<uint32_t> Chain(TBlobFile& blobs, uint32_t first) {
  std::vector<uint32_t> chain;
  std::set<uint32_t> seen;
  for (uint32_t at = first; at != 0; at = blobs.GetBlock(at)->NextBlock()) {
    if (!seen.insert(at).second) return {};
    chain.push_back(at);
  }
  return chain;
}

// BLOB fields from the descriptors; the first two fill a row's memo and
// picture when rows is given.
inline std::string CheckBlobs(TDataFile& table, const std::vector<std::vector<uint8_t>>& records,
                              std::vector<Row>* rows) {
  TBlobFile& blobs = *table.BlobFile();
  if (blobs.GetFileSize() != blobs.GetEndOffset()) return "BLOB file size differs from its end offset";
  std::vector<FieldDescriptor> fields;
  for (const FieldDescriptor& f : table.PhysicalFields())
    if (f.type == fcBlob) fields.push_back(f);
  std::set<uint32_t> used;
  size_t live = 0;
  for (uint32_t r = 1; r <= records.size(); ++r) {
    const uint8_t* record = records[r - 1].data();
    for (size_t i = 0; i < fields.size(); ++i) {
      const FieldDescriptor& f = fields[i];
      const uint32_t first = le::GetU32(record + f.offset + 1);
      if (RecordIsDeleted(record)) {
        if (first != 0 || record[f.offset] != 0) return "deleted record " + std::to_string(r) + " keeps a BLOB";
        continue;
      }
      std::string value;
      if (first != 0) {
        int32_t handle = 0;
        if (blobs.OpenBlob(first, f.fieldNumber, r, handle) != ec::None) return "cannot open a BLOB";
        const TBlobBuffer* blob = blobs.GetBlobBuffer(handle);
        value.assign(reinterpret_cast<const char*>(blob->GetData()), static_cast<size_t>(blob->Size()));
        uint32_t ignored = 0;
        (void)blobs.CloseBlob(handle, ignored);  // the audit reads on either way
        if (value.empty()) return "record " + std::to_string(r) + " keeps a chain of an empty BLOB";
        for (uint32_t block : Chain(blobs, first))
          if (!used.insert(block).second) return "block " + std::to_string(block) + " is in two chains";
      }
      if ((record[f.offset] != 0) != (first != 0)) return "BLOB presence byte differs from its reference";
      if (rows && i < 2) (i == 0 ? (*rows)[live].memo : (*rows)[live].pic) = value;
    }
    if (!RecordIsDeleted(record)) ++live;
  }
  std::set<uint32_t> free;
  for (uint32_t at = blobs.GetFreeListHead(); at != 0; at = blobs.GetBlock(at)->NextBlock()) {
    if (!blobs.IsValidLink(at)) return "free list leaves the file";
    if (used.count(at)) return "free block " + std::to_string(at) + " is in a chain";
    if (!free.insert(at).second) return "free list loops";
  }
  if (used.size() + free.size() != blobs.GetBlockCount()) return "blocks neither used nor free";
  return {};
}

}  // namespace detail

// "" when the table at path opens normally and holds every invariant: record
// IDs unique, the free chain exactly the deleted records, every index equal
// to a full scan and a sound tree, "Sys Deleted" one key per physical record,
// every live BLOB loading whole from a chain of its own, and every BLOB
// block either in one chain or on the acyclic free list. rows (only for this
// support's table layout) receives the live rows in physical order.
inline std::string Audit(const std::string& path, std::vector<Row>* rows = nullptr) {
  try {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path);
    table.Open();
    const DataHeader& h = table.Header();
    const uint32_t count = h.RecordCount();
    if (table.GetFileSize() != table.DataStart() + int64_t{count} * table.RecordSize())
      return "data file size differs from its record count";
    std::vector<std::vector<uint8_t>> records;
    std::set<uint32_t> ids;
    std::vector<Row> live;
    for (uint32_t r = 1; r <= count; ++r) {
      const TRecord* record = table.GetRecord(r, 1, rdForward);
      records.emplace_back(record->GetBuffer(), record->GetBuffer() + table.RecordSize());
      const uint32_t id = record->GetRecordID();
      if (id == 0 || id > h.lastRecordId || !ids.insert(id).second) return "bad record ID in " + std::to_string(r);
      if (record->IsDeleted()) continue;
      Row row;
      if (rows) {  // the layout of this support's table
        row.id = static_cast<int32_t>(le::GetU32(record->GetBuffer() + kIdAt + 1));
        row.name = reinterpret_cast<const char*>(record->GetBuffer() + kNameAt + 1);
      }
      live.push_back(row);
    }
    std::set<uint32_t> chained;
    for (uint32_t at = h.freeHead; at != 0; at = RecordNextFree(records[at - 1].data())) {
      if (at > count || !RecordIsDeleted(records[at - 1].data())) return "free chain leaves the deleted records";
      if (!chained.insert(at).second) return "free chain loops";
    }
    if (chained.size() + live.size() != count) return "deleted records off the free chain";
    TIndexFile& index = *table.IndexFile();
    if (index.Header().recordCount != live.size()) return "index record count differs";
    for (int slot = 0; slot <= index.GetIndexCount(); ++slot) {
      detail::KeySet expected;
      std::vector<uint8_t> key(index.GetIndexDescriptor(slot).keyLength);
      for (uint32_t r = 1; r <= count; ++r) {
        if (RecordIsDeleted(records[r - 1].data())) continue;
        table.BuildKey(static_cast<uint8_t>(slot), records[r - 1].data(), key.data(), records[r - 1].data());
        expected.insert({key, r});
      }
      if (std::string fault = detail::CheckTree(index, slot, expected); !fault.empty()) return fault;
    }
    detail::KeySet deleted;
    for (uint32_t r = 1; r <= count; ++r) {
      std::vector<uint8_t> key(kDeletedKeyLength);
      table.BuildDeletedKey(records[r - 1].data(), key.data(), records[r - 1].data());
      deleted.insert({key, r});
    }
    if (std::string fault = detail::CheckTree(index, kDeletedSlot, deleted); !fault.empty()) return fault;
    if (table.HasBlobFields())
      if (std::string fault = detail::CheckBlobs(table, records, rows ? &live : nullptr); !fault.empty())
        return fault;
    if (rows) *rows = live;
    return {};
  } catch (const EVarnelEngineError& e) {
    return "engine error " + std::to_string(e.ErrorCode());
  }
}

}  // namespace repair_test
