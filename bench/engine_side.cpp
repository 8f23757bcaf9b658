/*
 * Runs the benchmark's workloads through a table cursor. Open makes the cursor and sizes two
 * record buffers, one for the current row and one for search keys, which the workloads then share.
 * Lookups and deletes go through Seek, while both walks choose an order or a filter and leave the
 * reading to ReadToEnd. Rows read are folded into a sum of hashes, so the order in which they
 * arrive does not change the checksum. Except for OpenFirstClose, which uses cursors of its own,
 * the workloads need Open to have been called first.
 */
#include "bench/engine_side.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "engine/table/data_file.h"
#include "engine/engine_error_code.h"
#include "engine/file_session.h"
#include "engine/expr/expression_node.h"
#include "engine/format/le_codec.h"
#include "support/expression_nodes.h"
#include "support/table_schema.h"

namespace bench {
namespace {

constexpr uint16_t kId = 1, kName = 2, kDay = 3, kMemo = 4;
const char* const kExtensions[] = {".DAT", ".IDX", ".BLB"};

// Integers and dates both pass through here: the value is encoded as four little-endian bytes, the
// form SetFieldValue is given.
void PutInt(TDataFile& t, uint8_t* record, uint16_t field, int32_t value) {
  uint8_t bytes[4];
  le::PutI32(bytes, value);
  t.SetFieldValue(true, field, record, bytes, false);
}

int32_t GetInt(TDataFile& t, const uint8_t* record, uint16_t field) {
  // Starts as zeros, so a read that stores nothing yields 0 rather than stray bytes.
  uint8_t bytes[4] = {};
  bool isNull = true;
  t.GetFieldValue(true, field, record, bytes, isNull);
  return le::GetI32(bytes);
}

// Turns a status code into an exception that names the failed step, so a workload stops instead of
// reporting a time for work not done.
void Expect(EngineErrorCode status, const char* what) {
  if (status != ec::None) throw std::runtime_error(std::string("engine: ") + what + " " + std::to_string(status));
}

ExpressionPtr DayConstant(int32_t day) { return ConstantNode(IntValue(day, fcDate)); }

// d BETWEEN low AND high.
ExpressionPtr DayRange(const FieldDescriptor& d, int32_t low, int32_t high) {
  ExpressionPtr between = OperatorNode(nkPredicate, opBetween, ColumnNode(d), DayConstant(low));
  // The operator node takes the column and the lower bound; the upper bound is chained to the
  // lower one through its Right link.
  between->Right->Right = DayConstant(high);
  return between;
}

}  // namespace

EngineSide::EngineSide(std::string directory) : directory_(std::move(directory)) {}

EngineSide::~EngineSide() {
  if (table_) table_->Close();
}

void EngineSide::CreateTable() {
  // The cursor must let go of the files before they are removed. Removing a file that does not
  // exist is no error, so the first run needs no special case.
  Close();
  for (const char* extension : kExtensions) std::filesystem::remove(directory_ + "/bench" + extension);
  std::vector<FieldDescriptor> fields = {Def(kId, "id", fcInteger), Def(kName, "name", fcString, kNameLength),
                                         Def(kDay, "d", fcDate), Def(kMemo, "memo", fcBlob, 0, fsMemo)};
  std::vector<IndexDescriptor> indexes = {IndexDef("", {kId}), IndexDef("ByName", {kName}, kCaseInsensitive),
                                          IndexDef("ByDate", {kDay}, kDuplicates)};
  TDataFile maker;
  maker.SetExclusive(true);
  maker.SetFileName(directory_ + "/bench.DAT");
  maker.CreateTable(0, 0, 1, 0, false, "", "", 512, fields, indexes);
}

// Copies the files as they are on disk without closing the cursor, so the caller closes the table
// first.
void EngineSide::SaveTable() {
  for (const char* extension : kExtensions)
    std::filesystem::copy_file(directory_ + "/bench" + extension, directory_ + "/saved" + extension,
                               std::filesystem::copy_options::overwrite_existing);
}

// The saved copies stay in place, so one save can serve many restores.
void EngineSide::RestoreTable() {
  for (const char* extension : kExtensions)
    std::filesystem::copy_file(directory_ + "/saved" + extension, directory_ + "/bench" + extension,
                               std::filesystem::copy_options::overwrite_existing);
}

void EngineSide::SetDurable(bool durable) { SetDurability(durable ? drFull : drOff); }

void EngineSide::Open(bool exclusive) {
  // Drops an earlier cursor, so opening twice in a row leaves just the new one.
  Close();
  table_ = std::make_unique<TDataFile>();
  table_->SetExclusive(exclusive);
  table_->SetFileName(directory_ + "/bench.DAT");
  table_->Open();
  // The record size is asked for only after the table is open. Both buffers get that size, because
  // a key is laid out as a whole record.
  buffer_.assign(static_cast<size_t>(table_->LogicalRecordSize()), 0);
  key_.assign(buffer_.size(), 0);
}

void EngineSide::Close() {
  if (!table_) return;
  table_->Close();
  table_.reset();
}

// Serves both insert workloads; the loop is the same, and what differs is the mode the table was
// opened in. Each row's memo is opened and written before the insert and closed after it.
Work EngineSide::InsertAll(const std::vector<BenchRow>& rows) {
  TDataFile& t = *table_;
  uint8_t* record = buffer_.data();
  uint8_t name[kNameLength + 1];
  for (const BenchRow& row : rows) {
    t.InitRecord(record);
    PutInt(t, record, kId, row.id);
    // Clears what the previous row left, so a shorter name is followed by zeros. The buffer holds
    // 40 letters and a terminator, and the copy has no length check: names must not be longer than
    // kNameLength.
    std::memset(name, 0, sizeof name);
    std::memcpy(name, row.name.data(), row.name.size());
    t.SetFieldValue(true, kName, record, name, false);
    PutInt(t, record, kDay, row.day);
    Expect(t.OpenBlob(true, kMemo, record), "OpenBlob");
    Expect(t.WriteBlob(true, kMemo, record, 0, row.memo.data(), static_cast<int32_t>(row.memo.size())),
           "WriteBlob");
    try {
      t.InsertRecord(record);
    } catch (...) {
      (void)t.CloseBlob(true, kMemo, record);  // the first failure is the one reported
      // The memo is closed on this path too, with its status ignored, and the insert's own
      // exception goes on to the caller.
      throw;
    }
    Expect(t.CloseBlob(true, kMemo, record), "CloseBlob");
  }
  return {static_cast<int64_t>(rows.size()), 0};
}

Work EngineSide::BulkInsert(const std::vector<BenchRow>& rows) { return InsertAll(rows); }

Work EngineSide::SingleInserts(const std::vector<BenchRow>& rows) { return InsertAll(rows); }

uint64_t EngineSide::HashOf(const uint8_t* record) {
  TDataFile& t = *table_;
  // One byte longer than the field and zeroed, so strlen finds an end even when the name fills all
  // 40 characters.
  char name[kNameLength + 1] = {};
  bool isNull = true;
  t.GetFieldValue(true, kName, record, reinterpret_cast<uint8_t*>(name), isNull);
  return RowHash(GetInt(t, record, kId), name, std::strlen(name), GetInt(t, record, kDay));
}

bool EngineSide::Seek(int32_t id) {
  // Key fields other than the id stay zero, and the search is told to use one field. On a hit the
  // row is read into buffer_, where HashOf expects it.
  std::memset(key_.data(), 0, key_.size());
  PutInt(*table_, key_.data(), kId, id);
  return table_->FindKey(false, key_.data(), 1, false, 0, buffer_.data());
}

Work EngineSide::Lookups(const std::vector<int32_t>& ids) {
  table_->SelectIndex(0);
  Work work;
  for (int32_t id : ids) {
    // Ids not found are left out of the row count, so a difference between the sides shows up
    // there.
    if (!Seek(id)) continue;
    work.checksum += HashOf(buffer_.data());
    ++work.rows;
  }
  return work;
}

Work EngineSide::ReadToEnd() {
  Work work;
  // First only positions the cursor; the first GetNextRecord call then delivers the first row.
  table_->First();
  while (table_->GetNextRecord(buffer_.data()) == ec::None) {
    work.checksum += HashOf(buffer_.data());
    ++work.rows;
  }
  return work;
}

Work EngineSide::NameWalk() {
  table_->SelectIndexByName("ByName");
  return ReadToEnd();
}

Work EngineSide::DateWalk(int32_t low, int32_t high) {
  TDataFile& t = *table_;
  t.SelectIndex(0);
  ExpressionPtr tree = DayRange(t.GetFieldDesc(false, kDay), low, high);
  TFilterHandle handle;
  Expect(t.AddFilter(nullptr, nullptr, 0, std::move(tree), nullptr, false, handle), "AddFilter");
  Expect(t.ActivateFilter(handle), "ActivateFilter");
  Work work = ReadToEnd();
  // Filters belong to the cursor, so this one is dropped to let a later walk on the same cursor
  // see the whole table again.
  Expect(t.DropFilter(handle), "DropFilter");
  return work;
}

Work EngineSide::Deletes(const std::vector<int32_t>& ids) {
  table_->SelectIndex(0);
  Work work;
  for (int32_t id : ids) {
    if (!Seek(id)) continue;
    // Deletes the row Seek has just made current. An id listed twice is counted once, since the
    // second search finds nothing.
    table_->DeleteRecord();
    ++work.rows;
  }
  return work;
}

Work EngineSide::OpenFirstClose(int times) {
  Close();
  Work work;
  for (int i = 0; i < times; ++i) {
    TDataFile t;
    t.SetFileName(directory_ + "/bench.DAT");
    t.Open();
    std::vector<uint8_t> record(static_cast<size_t>(t.LogicalRecordSize()));
    t.First();
    // Counts the opens that found a first row with a positive id: on a filled table, times 50
    // gives rows 50.
    if (t.GetNextRecord(record.data()) == ec::None && GetInt(t, record.data(), kId) > 0) ++work.rows;
    t.Close();
  }
  return work;
}

void EngineSide::ResetMemory() {
  // Counting starts before the base is taken, and the peak is then lowered to the present use.
  // With 500 bytes in use now and a later high of 1700, MemoryPeak reports 1200.
  counting_.emplace();
  memoryBase_ = HeapInUse();
  ResetHeapPeak();
}

int64_t EngineSide::MemoryPeak() {
  counting_.reset();
  return HeapPeak() - memoryBase_;
}

}  // namespace bench
