// A small table held in memory behind a real index file, for the cursor
// filters: records are plain images, keys are built from them for each
// index, and the "Sys Deleted" index tells deleted records apart.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/expr/expression_eval.h"
#include "engine/table/filter.h"
#include "engine/table/filter_optimiser.h"
#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"
#include "engine/table/record.h"
#include "engine/engine_fixture.h"
#include "support/expression_nodes.h"
#include "platform/win1252.h"
#include "support/table_schema.h"
#include "support/temp_dir.h"

class MemoryTable : public TIndexFileOwner {
 public:
  // The fields of spec laid out as stored (its indexes are not used).
  explicit MemoryTable(const testing_support::TableSchema& spec) : fields_(spec.fields) {
    recordSize_ = LayOutFields(fields_);
  }

  bool IsEncrypted() const override { return false; }
  void GetRecordKeyPair(uint8_t& low, uint8_t& high) const override { low = high = 0; }
  bool IsRepairing() const override { return false; }
  const FieldDescriptor& GetIndexFieldDesc(uint16_t n) const override {
    if (n < 1 || n > fields_.size()) RaiseEngineError(ec::InvalidField);
    return fields_[n - 1];
  }
  const FieldDescriptor& GetFilterFieldDesc(const std::string& name) const override {
    for (const FieldDescriptor& f : fields_)
      if (AnsiCompareText(f.name, name) == 0) return f;
    RaiseEngineError(ec::InvalidField, {}, name);
  }
  bool HasIndexField(uint16_t n) const override { return n >= 1 && n <= fields_.size(); }
  uint32_t GetPhysicalRecordCount() const override { return static_cast<uint32_t>(records.size()); }
  void CopyRecordForFilter(uint32_t n, std::vector<uint8_t>& record) override {
    ++reads;
    record = records.at(n - 1);
  }
  void ResetCursor() override {}
  void ResyncCursor() override {}

  // A new record (its ID is its number); values are set with Set.
  std::vector<uint8_t>& Append() {
    records.emplace_back(static_cast<size_t>(recordSize_), 0);
    SetRecordIdOf(records.back().data(), static_cast<uint32_t>(records.size()));
    return records.back();
  }
  // Stores value (nullptr: NULL) in storage form, as the field writer does.
  void Set(std::vector<uint8_t>& record, uint16_t field, const ExpressionValue* value) {
    const FieldDescriptor& f = fields_[field - 1];
    uint8_t* slot = record.data() + f.offset;
    std::memset(slot, 0, f.storageSize + 1u);
    if (!value || value->IsNull) return;
    std::memcpy(slot + 1, value->Value.data(), f.storageSize);
    if (f.type == fcString) {
      slot[f.storageSize] = 0;
      if (slot[1] == 0) return;
    }
    if (f.type == fcBoolean) le::PutU16(slot + 1, le::GetU16(slot + 1) != 0 ? 1 : 0);
    slot[0] = 1;
  }

  // The key of record n in index slot of file (fields, then the record ID
  // for a non-unique secondary index).
  std::vector<uint8_t> Key(TIndexFile& file, int slot, uint32_t n) const {
    const IndexDescriptor d = file.GetIndexDescriptor(slot);
    std::vector<uint8_t> key(d.keyLength, 0);
    const std::vector<uint8_t>& r = records[n - 1];
    if (slot == kDeletedSlot) {
      key[0] = r[0];
      KeyBytes4 id = Int32ToKey(static_cast<int32_t>(RecordIdOf(r.data())));
      std::copy(id.begin(), id.end(), key.begin() + 1);
      return key;
    }
    size_t at = 0;
    for (int i = 0; i < d.fieldCount; ++i) {
      const FieldDescriptor& f = fields_[d.fieldNumbers[i] - 1];
      ExpressionValue v;
      ReadFieldForFilter(f, r.data(), v);
      key[at] = v.IsNull ? 0 : 1;
      if (v.IsNull) v.Value.fill(0);
      EncodeFilterKey(f, v, key.data() + at + 1, d.caseInsensitive != 0);
      at += f.storageSize + 1u;
    }
    if (slot > 0 && !d.unique) {
      KeyBytes4 id = Int32ToKey(static_cast<int32_t>(RecordIdOf(r.data())));
      std::copy(id.begin(), id.end(), key.begin() + static_cast<long>(at));
    }
    return key;
  }

  // Inserts the keys of every record into every index of file; deleted
  // records only into "Sys Deleted".
  void IndexAll(TIndexFile& file) const {
    for (uint32_t n = 1; n <= records.size(); ++n) {
      const bool deleted = records[n - 1][0] != 0;
      for (int s = 0; s <= file.GetIndexCount(); ++s) {
        if (file.GetIndexDescriptor(s).keyLength == 0 || deleted) continue;
        file.SelectIndex(static_cast<uint8_t>(s));
        file.InsertKey(Key(file, s, n).data(), n);
      }
      file.SelectIndex(kDeletedSlot);
      file.InsertKey(Key(file, kDeletedSlot, n).data(), n);
    }
    file.CountRecords();
    file.SelectIndex(0);
  }

  int KeyLength(std::initializer_list<uint16_t> fieldNumbers, bool suffix) const {
    int length = suffix ? 4 : 0;
    for (uint16_t n : fieldNumbers) length += fields_[n - 1].storageSize + 1;
    return length;
  }

  // The records that are live and pass node, by the evaluator alone.
  std::vector<uint32_t> Expected(const ExpressionNode& node) const {
    std::vector<uint32_t> result;
    for (uint32_t n = 1; n <= records.size(); ++n) {
      if (records[n - 1][0] != 0) continue;
      EvaluationContext ctx;
      ctx.Record = records[n - 1].data();
      ctx.ColumnValue = [this](void*, const void* record, const ExpressionNode& column,
                               ExpressionValue& out) {
        ReadFieldForFilter(fields_[column.FieldNumber - 1], static_cast<const uint8_t*>(record),
                           out);
        return true;
      };
      ExpressionValue v;
      EvaluateExpressionValue(node, ctx, v);
      if (IsTrueValue(v)) result.push_back(n);
    }
    return result;
  }

  const FieldDescriptor& Field(uint16_t n) const { return fields_[n - 1]; }

  std::vector<std::vector<uint8_t>> records;
  int reads = 0;

 private:
  std::vector<FieldDescriptor> fields_;
  int recordSize_ = 0;
};

// Records set in a bitmap, 1 to highest.
inline std::vector<uint32_t> BitmapRecords(const uint8_t* bitmap, int32_t size, uint32_t highest) {
  std::vector<uint32_t> result;
  uint32_t n = 0;
  while (FindNextRecord(bitmap, size, n, highest)) result.push_back(n);
  return result;
}

// An index file over a MemoryTable, created exclusive in a temporary folder.
class FilterTableTest : public EngineTest {
 protected:
  void CreateIndexFile(MemoryTable& table) {
    file_ = std::make_unique<TIndexFile>(&table);
    file_->SetFileName(dir_.Path("filters.dat"));
    file_->SetExclusive(true);
    file_->CreateFile();
  }

  // The cursor bitmap after one active filter on tree (copied).
  std::vector<uint32_t> Filtered(const ExpressionNode& tree) {
    TFilterHandle handle;
    EXPECT_EQ(file_->AddFilter(nullptr, nullptr, 0, CopyExpression(&tree), nullptr, false, handle),
              ec::None);
    EXPECT_EQ(file_->ActivateFilter(handle), ec::None);
    file_->PrepareFilters();
    file_->CombineFilters();
    std::vector<uint32_t> result =
        BitmapRecords(file_->CursorBitmap().Data(), file_->CursorBitmap().Size(),
                      static_cast<uint32_t>(file_->Table().GetPhysicalRecordCount()));
    EXPECT_EQ(file_->VisibleCount(), result.size());
    EXPECT_EQ(file_->DropFilter(handle), ec::None);
    return result;
  }

  testing_support::TempDir dir_;
  std::unique_ptr<TIndexFile> file_;
};
