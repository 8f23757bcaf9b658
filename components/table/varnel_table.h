// TVarnelTable: the table component. One table, named by TableName, in its
// database's Directory, opened as its own engine cursor with the
// component's sharing, read-only, in-memory and lock settings, on the index
// chosen by IndexName or IndexFieldNames, optionally the detail of a master
// data source (MasterSource, MasterFields): the detail then shows only the
// rows whose leading key fields equal the master's fields, and a new row
// gets those values.
//
// Open errors (missing name "Missing table name.", missing file 11010,
// sharing 11013, locked 10241, password 10015 or 10498, version 12035,
// index 10022) leave the table closed, no cursor and no database held.
//
// Ownership: the table owns its cursor (from CreateHandle to DestroyHandle),
// its lookup cursor (a clone), its index definitions, its restructure
// definitions and its master link.
// MasterSource is not owned (a free notification clears it).
// Invariants:
//   1. LookupCursor() is nullptr or a clone of Handle() on an index that
//      serves the remembered key fields, made while no range was set.
//   2. IndexDefs() is up to date only between an UpdateIndexDefs and the
//      next CreateHandle or property change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "classlib/dataset/index_def.h"
#include "components/maintenance/restructure_field_defs.h"
#include "components/table/master_data_link.h"
#include "components/table/varnel_db_dataset.h"
#include "engine/restructure_events.h"

class TDataSource;

class TVarnelTable : public TVarnelDBDataSet {
 public:
  explicit TVarnelTable(TComponent* AOwner);
  ~TVarnelTable() override;

  // --- Published properties (the setters of an open table raise "Cannot
  // perform this operation on an open dataset", except those noted) -------------
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& Value);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool Value);
  // After an open: also true when the file is read-only on disk.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  bool InMemory() const { return inMemory_; }
  void SetInMemory(bool Value);
  // Open tables switch index at once (an edit is posted first); an index the
  // table lacks raises and leaves the old index and its range in force.
  std::string IndexName() const { return fieldsIndex_ ? std::string() : indexName_; }
  void SetIndexName(const std::string& Value) { SetIndex(Value, false); }
  std::string IndexFieldNames() const { return fieldsIndex_ ? indexName_ : std::string(); }
  void SetIndexFieldNames(const std::string& Value) { SetIndex(Value, !Value.empty()); }
  TDataSource* MasterSource() const { return masterLink_.DataSource(); }
  // A source whose dataset leads back to this table raises "Circular
  // datalinks are not allowed".
  void SetMasterSource(TDataSource* Value);
  const std::string& MasterFields() const { return masterLink_.FieldNames(); }
  void SetMasterFields(const std::string& Value) { masterLink_.SetFieldNames(Value); }
  // Both are written through to an open cursor at once.
  uint8_t LockRetryCount() const { return lockRetryCount_; }
  void SetLockRetryCount(uint8_t Value);
  uint16_t LockWaitTime() const { return lockWaitTime_; }
  void SetLockWaitTime(uint16_t Value);

  // For the maintenance calls; OnIndexProgress is kept but never called.
  TProgressEvent OnRepairProgress;
  TProgressEvent OnIndexProgress;
  TProgressEvent OnRestructureProgress;
  TDataLostEvent OnDataLost;

  // --- Operations -------------------------------------------------------------------
  TIndexDefs& IndexDefs() { return indexDefs_; }
  // Sets the range from the key buffers; to the first row when it changed.
  void ApplyRange();
  // Removes the range; the rows are fetched again when there was one.
  void CancelRange();
  TVarnelMasterDataLink& MasterLink() { return masterLink_; }
  TDataFile* LookupCursor() const { return lookupCursor_.get(); }

  // --- Maintenance (varnel_table_maintenance.cpp) ------------------------------------
  // Create, repair, restructure and the closed EmptyTable each work on a
  // temporary exclusive cursor of their own (InMemory and lock settings from
  // the component, the session's password request while the engine works),
  // holding the database through dbfMaintenance. Whatever happens, no
  // cursor stays behind, the database is released and the component is as
  // it was. A table open anywhere raises 11013; a definition in error raises
  // before any file is touched.
  //
  // New files from FieldDefs (or, when empty, the persistent data fields,
  // which then fill FieldDefs) and IndexDefs, the first the primary index.
  // Requires: closed ("Cannot perform this operation on an open dataset").
  void CreateTable();
  // Removes every row. Open: pending edits posted, through the table's own
  // cursor, which must be exclusive (else 10253); the dataset stays open and
  // empty. Closed: on a temporary cursor; the table stays closed.
  void EmptyTable();
  // Verifies and rebuilds the files; OnRepairProgress receives the
  // temporary cursor as sender. Requires: closed.
  void RepairTable();
  // Brings the table to RestructureFieldDefs() and IndexDefs(); values
  // follow the definitions' FieldNo. The arguments go to the engine as
  // given; OnRestructureProgress and OnDataLost receive the temporary cursor
  // as sender; a rebuild stopped through OnDataLost raises 9733 and leaves
  // the files as they were. Requires: closed.
  void RestructureTable(uint16_t LanguageID, uint16_t SortID, uint16_t UserWord1, uint16_t UserWord2,
                        bool Encrypted, const std::string& Password, const std::string& Description,
                        uint16_t BlobBlockSize);
  TRestructureFieldDefs& RestructureFieldDefs() { return restructureFieldDefs_; }

  void DataEvent(TDataEvent Event, TDataEventInfo Info = {}) override;
  TDataSource* GetDataSource() override { return masterLink_.DataSource(); }
  // Through the open cursor, else a temporary shared one.
  void InitFieldDefs() override;
  // Only while out of date; through the open cursor, else a temporary one.
  void UpdateIndexDefs() override;

 protected:
  TDataFile* CreateHandle() override;
  void DestroyHandle() override;
  void DestroyLookupCursor() override;
  // A clone on an index for KeyFields whose case rule suits the search;
  // nullptr when none serves, when a range is set, and on an exclusive table
  // (which cannot be shared by a clone). Remembered until the fields change.
  TDataFile* GetLookupCursor(const std::string& KeyFields, bool CaseInsensitive) override;
  void PrepareCursor() override;
  void DoOnNewRecord() override;
  bool GetCanModify() override { return TVarnelDBDataSet::GetCanModify() && !readOnly_; }

 private:
  // A cursor on the table, opened with the settings (shared when asked),
  // the session's password request set for the open only.
  std::unique_ptr<TDataFile> OpenTableCursor(bool Exclusive);
  std::unique_ptr<TDataFile> GetHandle(const std::string& IndexName);
  // The index the name or field list stands for ("" the primary).
  std::string GetIndexParams(const std::string& Name, bool FieldsIndex);
  void SetIndex(const std::string& Value, bool FieldsIndex);
  void MasterChanged();
  void MasterDisabled();
  void CheckMasterRange();
  void DecodeIndexDesc(const IndexDescriptor& Desc, int IndexNo);
  // The index for KeyFields under the case rule of GetLookupCursor.
  const TIndexDef* FindLookupIndex(const std::string& KeyFields, bool CaseInsensitive);
  void CheckTableName() const;
  // The temporary cursor of a maintenance call (closed). Requires: the
  // database held.
  std::unique_ptr<TDataFile> NewMaintenanceCursor();
  // The database's directory and TableName, whole; the session's password
  // request (none without a session). Require: the database held.
  std::string TableFilePath() const;
  TPasswordRequestEvent SessionPassword() const;

  TIndexDefs indexDefs_{this};
  TVarnelMasterDataLink masterLink_{this};
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool inMemory_ = false;
  bool fieldsIndex_ = false;
  std::string tableName_;
  std::string indexName_;
  std::unique_ptr<TDataFile> lookupCursor_;
  bool lookupRemembered_ = false;
  std::string lookupKeyFields_;
  bool lookupCaseIns_ = false;
  uint8_t lockRetryCount_ = 15;
  uint16_t lockWaitTime_ = 100;
  TRestructureFieldDefs restructureFieldDefs_{this};
};
