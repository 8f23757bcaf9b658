// Table repair: the pass over the physical records, record IDs and the free
// chain.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/repair/data_file_repair_log.h"
#include "engine/index/index_file.h"
#include "engine/scope_guards.h"

void TableRepair::Apply() {
  ApplyLayout();
  TIndexFile& index = *table_.indexFile_;
  index.ClearPageCache();
  ApplyIndexDefinitions();
  index.EmptyFile();
  const bool withBlobs = table_.HasBlobFields();
  if (withBlobs) {
    table_.blobFile_->ClearBlockCache();
    table_.blobFile_->RepairHeader();
  }
  FindHighestRecordId();
  {
    // The chains lie mostly in record order and the free list is built from
    // the end down: the BLOB file is read in big pieces.
    TBlobReadAhead ahead(withBlobs ? table_.blobFile_.get() : nullptr);
    RepairRecords();
    index.CountRecords();
    if (recordIdRaised_) table_.DoRepairLog(repair_log::RecordId());
    if (withBlobs) table_.blobFile_->RebuildFreeList();
  }
  table_.WriteFieldDescs();
}

void TableRepair::FindHighestRecordId() {
  // Found before any record is given a new ID, so no new ID repeats an old one.
  for (uint32_t r = 1; r <= recordCount_; ++r) {
    const uint32_t ahead = std::min(recordCount_ - r + 1, table_.ReadAheadLimit());
    const uint32_t id = table_.GetRecord(r, ahead, rdForward)->GetRecordID();
    highestId_ = std::max(highestId_, id);
    foundIds_.insert(id);
  }
  DataHeader& h = table_.header_;
  if (h.lastRecordId < highestId_) {
    recordIdRaised_ = true;
    h.lastRecordId = highestId_;
  }
}

void TableRepair::RepairRecords() {
  std::vector<uint8_t> before(table_.RecordSize());
  for (uint32_t r = 1; r <= recordCount_; ++r) {
    const uint32_t ahead = std::min(recordCount_ - r + 1, table_.ReadAheadLimit());
    TRecord* record = table_.GetRecord(r, ahead, rdForward);
    Pinned<TRecord> pin(*record);
    table_.SetCurrentRecord(record);
    std::memcpy(before.data(), record->GetBuffer(), before.size());
    RepairRecord(*record);
    if (std::memcmp(before.data(), record->GetBuffer(), before.size()) != 0) record->SetModified();
    const uint64_t percent = uint64_t{r} * 100 / recordCount_;
    table_.DoRepairProgress(static_cast<int32_t>(r), static_cast<uint16_t>(percent));
  }
}

void TableRepair::RepairRecord(TRecord& record) {
  const bool idIssued = record.GetRecordID() == 0 || seenIds_.count(record.GetRecordID()) != 0;
  if (idIssued) {
    if (record.GetRecordID() != 0) table_.DoRepairLog(repair_log::DuplicateRecordId(record.RecordNumber()));
    if (table_.header_.lastRecordId == std::numeric_limits<uint32_t>::max()) {
      // No ID left above the highest (a damaged one, most likely): the
      // record gets the lowest ID no record holds.
      while (foundIds_.count(nextFreeId_) != 0 || seenIds_.count(nextFreeId_) != 0) ++nextFreeId_;
      record.SetRecordID(nextFreeId_);
    } else {
      record.SetRecordID(++table_.header_.lastRecordId);
    }
  }
  seenIds_.insert(record.GetRecordID());
  if (record.IsDeleted()) {
    table_.FreeRecord(&record);
    InsertDeletedKey(record);
    ClearBlobs(record);
    return;
  }
  ClearNonFiniteValues(record);
  if (!InsertLiveKeys(record)) {
    DropRecord(record);
    return;
  }
  if (table_.HasBlobFields()) VerifyBlobs(record);
}

void TableRepair::ClearNonFiniteValues(TRecord& record) {
  // No write stores them; a file from before that rule keeps its row.
  for (const FieldDescriptor& f : fields_) {
    if (!f.IsStored() || f.NullIn(record.GetBuffer()) || !IsNonFiniteValue(f, f.ValueIn(record.GetBuffer())))
      continue;
    table_.SetFieldValue(false, f.fieldNumber, record.GetBuffer(), nullptr, false);
    table_.DoRepairLog(repair_log::NonFiniteValue(f.name, record.RecordNumber()));
  }
}

void TableRepair::DropRecord(TRecord& record) {
  table_.DoRepairLog(repair_log::RebuildFailure(record.RecordNumber()));
  table_.FreeRecord(&record);
  // Filed as deleted, so that reusing its slot finds the key it removes.
  InsertDeletedKey(record);
  ClearBlobs(record);
}
