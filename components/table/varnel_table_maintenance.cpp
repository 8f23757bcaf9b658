// TVarnelTable: the maintenance calls (create, empty, repair, restructure).
#include "components/maintenance/descriptor_encoding.h"
#include "components/maintenance/maintenance_calls.h"
#include "components/session/database.h"
#include "components/table/varnel_table.h"

// Requires the database held, because TableFilePath needs its directory; callers therefore set up
// their TDBFlagScope first.
std::unique_ptr<TDataFile> TVarnelTable::NewMaintenanceCursor() {
  TMaintenanceCursorSettings settings;
  settings.FileName = TableFilePath();
  settings.InMemory = inMemory_;
  settings.LockRetryCount = lockRetryCount_;
  settings.LockWaitTime = lockWaitTime_;
  return ::NewMaintenanceCursor(this, settings);
}

void TVarnelTable::CreateTable() {
  CheckInactive();
  CheckTableName();
  // Noted before anything is filled in, so the handler clears only definitions derived by this
  // call and leaves the caller's own alone.
  const bool fromFields = FieldDefs().Count() == 0;
  try {
    if (fromFields) AddFieldDefsFromFields(FieldDefs(), Fields());
    TDBFlagScope flag(*this, dbfMaintenance);
    // The cursor is a temporary of this full expression: it is destroyed at the semicolon, or as
    // an exception unwinds, and so before flag lets go of the database. The other maintenance
    // calls rely on the same order.
    CreateTableFiles(*NewMaintenanceCursor(), FieldDefs(), indexDefs_);
  } catch (...) {
    if (fromFields) FieldDefs().Clear();  // the component as it was
    throw;
  }
}

void TVarnelTable::EmptyTable() {
  if (Active()) {
    CheckBrowseMode();
    Handle()->EmptyTable();
    // The buffered rows are gone from the table, so they are dropped before the event makes
    // listeners look again.
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  CheckTableName();
  TDBFlagScope flag(*this, dbfMaintenance);
  EmptyTableFiles(*NewMaintenanceCursor(), SessionPassword());
}

void TVarnelTable::RepairTable() {
  CheckInactive();
  CheckTableName();
  TDBFlagScope flag(*this, dbfMaintenance);
  RepairTableFiles(*NewMaintenanceCursor(), SessionPassword(), OnRepairProgress);
}

void TVarnelTable::RestructureTable(uint16_t LanguageID, uint16_t SortID, uint16_t UserWord1, uint16_t UserWord2,
                                    bool Encrypted, const std::string& Password, const std::string& Description,
                                    uint16_t BlobBlockSize) {
  // Both checks precede the flag, so an open table or a missing name raises before this call holds
  // the database.
  CheckInactive();
  CheckTableName();
  TRestructureOptions options;
  options.LanguageID = LanguageID;
  options.SortID = SortID;
  options.UserWord1 = UserWord1;
  options.UserWord2 = UserWord2;
  options.Encrypted = Encrypted;
  options.Password = Password;
  options.Description = Description;
  options.BlobBlockSize = BlobBlockSize;
  TDBFlagScope flag(*this, dbfMaintenance);
  RestructureTableFiles(*NewMaintenanceCursor(), options, restructureFieldDefs_, indexDefs_, SessionPassword(),
                        OnRestructureProgress, OnDataLost);
}
