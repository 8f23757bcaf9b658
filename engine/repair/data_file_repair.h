// TableRepair: one repair of a table opened exclusively with the repair flag
// set (TDataFile::RepairTable runs it). Two phases:
//
//   Plan   reads what the files say and decides every fix of the layout and
//          the header: recomputed field slots and numbers, record size, record
//          count, BLOB field count. It refuses, with nothing changed, a table
//          whose descriptors cannot be laid out, whose index definitions do not
//          match its fields (a key field count or key length that disagrees
//          with intact field numbers is mended instead, and a secondary index
//          on a field the table lacks is dropped), whose data area fits
//          neither record size, or whose BLOB block size is unusable. It also
//          finds out whether the index file is damaged (its rebuild is then
//          logged). Nothing is written in this phase.
//   Apply  makes those fixes, empties the indexes, resets the BLOB header and
//          walks every physical record once: record IDs made unique, deleted
//          records chained and keyed, live records cleared of NaNs and
//          infinities and keyed (a duplicate in a unique index drops the
//          record) and their BLOB chains verified;
//          then the BLOB free list and the descriptors. Closing the table
//          writes the rest.
//
// Ownership: borrows the table for the length of the call.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/format/field_descriptor.h"
#include "engine/format/index_descriptor.h"

class TDataFile;
class TRecord;

class TableRepair {
 public:
  explicit TableRepair(TDataFile& table) : table_(table) {}
  TableRepair(const TableRepair&) = delete;
  TableRepair& operator=(const TableRepair&) = delete;

  void Plan();   // raises with nothing changed
  void Apply();  // the table's files change from here on

 private:
  // header and record area (data_file_repair_layout.cpp)
  void PlanFields();
  void PlanHeader();
  void PlanBlobFile();
  void ApplyLayout();
  // index definitions and keys (data_file_repair_indexes.cpp)
  // Refuses definitions no key can follow; plans the mends of the others and
  // notes whether the index file needed its rebuild.
  void PlanIndexDefinitions();
  void ApplyIndexDefinitions();
  int KeyLengthOf(const IndexDescriptor& d, int slot, int count) const;
  // A key field number beyond the table's fields.
  bool NamesMissingField(const IndexDescriptor& d) const;
  // False, nothing inserted, when a unique index already holds one of the keys.
  bool InsertLiveKeys(TRecord& record);
  void InsertDeletedKey(TRecord& record);
  // records and the free chain (data_file_repair_records.cpp)
  void FindHighestRecordId();
  void RepairRecords();
  void RepairRecord(TRecord& record);
  void AssignRecordId(TRecord& record);
  void DropRecord(TRecord& record);
  // A NaN or an infinity in a live record becomes NULL, logged.
  void ClearNonFiniteValues(TRecord& record);
  // BLOB chains (data_file_repair_blobs.cpp)
  void VerifyBlobs(TRecord& record);
  void ClearBlobs(TRecord& record);
  uint32_t BlobReference(const TRecord& record, const FieldDescriptor& field) const;

  // A descriptor's key field count and key length as its field numbers give them.
  struct KeyMend {
    int slot;
    uint8_t fieldCount;
    uint16_t keyLength;
  };

  TDataFile& table_;
  std::vector<KeyMend> keyMends_;
  std::vector<int> drops_;  // secondary slots given up, ascending
  std::vector<FieldDescriptor> fields_;  // the recomputed descriptors
  std::vector<std::string> messages_;    // fixes of the plan, logged when applied
  uint16_t recordSize_ = 0;
  uint16_t calculatedAreaSize_ = 0;
  uint16_t blobFieldCount_ = 0;
  uint32_t recordCount_ = 0;
  int64_t cutAt_ = -1;  // the data file's new end when a torn record is cut
  bool blockSizeFixed_ = false;
  bool createBlobFile_ = false;
  bool recordIdRaised_ = false;
  uint32_t highestId_ = 0;
  std::unordered_set<uint32_t> seenIds_;  // record IDs of the records passed
  std::unordered_set<uint32_t> foundIds_;  // every record ID the file holds
  uint32_t nextFreeId_ = 1;                // where the search for an unused ID goes on
};
