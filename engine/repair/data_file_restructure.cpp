// TDataFile::RestructureTable: preconditions, the decision, the in-place
// change, and the rebuild into a new table that then takes the table's place.
#include <algorithm>
#include <exception>
#include <utility>

#include "engine/table/data_file.h"
#include "engine/repair/data_file_restructure.h"
#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/repair/table_swap.h"
#include "engine/scope_guards.h"

void TDataFile::DoRestructureProgress(int32_t currentRecord, uint16_t percentDone) {
  if (OnRestructureProgress) OnRestructureProgress(this, currentRecord, percentDone);
}

void TDataFile::DoDataLost(TDataLossCause cause, bool& continueRestructure, bool& stopAsking) {
  if (OnDataLost) OnDataLost(this, cause, continueRestructure, stopAsking);
}

void TDataFile::RestructureTable(uint16_t languageId, uint16_t sortId, uint16_t userWord1,
                                 uint16_t userWord2, bool encrypted, const std::string& password,
                                 const std::string& description, uint16_t blobBlockSize,
                                 std::vector<FieldDescriptor>& fieldDefs,
                                 std::vector<IndexDescriptor>& indexDefs) {
  if (open_) Raise(ec::AlreadyInUse);
  if (!exclusive_) Raise(ec::NeedsExclusive);
  if (readOnly_) Raise(ec::AccessDenied);
  const RestructureDefinition def{languageId, sortId,    userWord1,     userWord2,
                                  encrypted,  password,  description,   blobBlockSize,
                                  &fieldDefs, &indexDefs};
  const TPasswordRequestEvent passwordRequest = passwordRequest_;

  // The table is read through a read-only open: closing it writes nothing,
  // so until the swap its files stay byte for byte as they were.
  readOnly_ = true;
  QuietClose writable([this] {
    CloseFiles();
    ClearOpenState();
    passwordRequest_ = nullptr;
    readOnly_ = false;
  });
  Open();
  if (readOnlyOnDisk_) Raise(ec::AccessDenied);
  ValidateTableDefinition(languageId, sortId, encrypted, password, blobBlockSize, fieldDefs, indexDefs);

  if (!NeedsRebuild(*this, def)) {
    Close();
    readOnly_ = false;
    passwordRequest_ = passwordRequest;
    Open();
    ApplyInPlace(*this, def);
    Close();  // writes the header, descriptors and index header
    return;
  }

  // The rebuilt table, numbered by position, under a temporary name.
  std::vector<FieldDescriptor> newFields = fieldDefs;
  std::vector<IndexDescriptor> newIndexes = indexDefs;
  NumberByPosition(newFields, newIndexes);
  TDataFile rebuilt(owner_);
  rebuilt.SetInMemory(inMemory_);
  rebuilt.SetExclusive(true);
  rebuilt.SetFileName(GetEngineSession()->GetTempFileName(inMemory_));
  rebuilt.CreateTable(languageId, sortId, userWord1, userWord2, encrypted, password, description,
                      blobBlockSize, newFields, newIndexes);
  bool completed = false;
  try {
    SessionPassword passwordScope(encrypted ? password : std::string());
    rebuilt.Restructuring = true;
    rebuilt.Open();
    RecordCopy copy(*this, rebuilt, fieldDefs);
    completed = copy.Run();
    // Record IDs go on where the old table left off.
    DataHeader& h = rebuilt.HeaderImage();
    h.lastRecordId = std::max(header_.lastRecordId, copy.HighestRecordId());
    rebuilt.Close();
    rebuilt.Restructuring = false;
  } catch (...) {
    Quietly([&] { rebuilt.Close(); });
    Quietly([&] { rebuilt.DeleteTable(); });
    throw;
  }
  const bool oldHasBlobFile = HasBlobFields();
  Close();
  if (!completed) {
    Quietly([&] { rebuilt.DeleteTable(); });
    RaiseEngineError(ec::RestructureStopped, fileName_);
  }
  if (!inMemory_) {
    SwapInRebuiltTable(fileName_, rebuilt.FileName(), oldHasBlobFile);
    return;
  }
  // In memory: the old files step aside under a free name, the new take
  // the table's, then the old go.
  const std::string name = fileName_;
  RenameTable(GetEngineSession()->GetTempFileName(true));
  try {
    rebuilt.RenameTable(name);
  } catch (...) {
    Quietly([&] { RenameTable(name); });
    Quietly([&] { rebuilt.DeleteTable(); });
    throw;
  }
  Quietly([&] { DeleteTable(); });
  fileName_ = name;
}
