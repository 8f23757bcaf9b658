/*
 * Runs the engine's create, empty, repair and restructure calls on a temporary cursor. Where
 * definitions are involved they are encoded first, so a bad definition raises while the cursor is
 * still untouched. A CursorCallbacks guard is then set up, the callbacks are attached and the
 * engine is called; the guard undoes the attachment on return and on exception alike.
 */
#include "components/maintenance/maintenance_calls.h"

#include "components/maintenance/descriptor_encoding.h"
#include "components/maintenance/restructure_field_defs.h"
#include "engine/scope_guards.h"

namespace {

// Detaches the password callback and the events from the cursor and closes
// it, whatever ended the call.
class CursorCallbacks {
 public:
  // Keeps only a reference, so the guard must be destroyed before the cursor is.
  explicit CursorCallbacks(TDataFile& cursor) : cursor_(cursor) {}
  ~CursorCallbacks() {
    cursor_.SetPasswordEvent(nullptr);
    cursor_.OnRepairProgress = nullptr;
    cursor_.OnRestructureProgress = nullptr;
    cursor_.OnDataLost = nullptr;
    // Callbacks are already detached, so closing cannot reach them. The close goes through Quietly
    // because an exception leaving a destructor would end the program.
    Quietly([this] { if (cursor_.IsOpen()) cursor_.CloseTable(); });
  }
  CursorCallbacks(const CursorCallbacks&) = delete;
  CursorCallbacks& operator=(const CursorCallbacks&) = delete;

 private:
  TDataFile& cursor_;
};

}  // namespace

std::unique_ptr<TDataFile> NewMaintenanceCursor(void* Owner, const TMaintenanceCursorSettings& Settings) {
  auto cursor = std::make_unique<TDataFile>(Owner);
  cursor->SetFileName(Settings.FileName);
  cursor->SetInMemory(Settings.InMemory);
  // Exclusive and writable are fixed here, not taken from Settings; the table is not opened yet.
  cursor->SetExclusive(true);
  cursor->SetReadOnly(false);
  cursor->LockRetryCount = Settings.LockRetryCount;
  cursor->LockWaitTime = Settings.LockWaitTime;
  return cursor;
}

void CreateTableFiles(TDataFile& Cursor, const TFieldDefs& FieldDefs, const TIndexDefs& IndexDefs) {
  TTableDescriptors d = EncodeCreateDescriptors(FieldDefs, IndexDefs);
  CursorCallbacks guard(Cursor);
  // The literals match the defaults of TRestructureOptions.
  Cursor.CreateTable(0, 0, 1, 0, false, std::string(), std::string(), 512, d.Fields, d.Indexes);
}

void EmptyTableFiles(TDataFile& Cursor, const TPasswordRequestEvent& Password) {
  CursorCallbacks guard(Cursor);
  Cursor.SetPasswordEvent(Password);
  Cursor.OpenTable();
  // Detached as soon as the open succeeds; if OpenTable raises, the guard does it instead.
  Cursor.SetPasswordEvent(nullptr);
  Cursor.EmptyTable();
  // Closing here lets a failure to close reach the caller; the guard then finds the cursor closed
  // and skips its own close.
  Cursor.CloseTable();
}

void RepairTableFiles(TDataFile& Cursor, const TPasswordRequestEvent& Password,
                      const TProgressEvent& OnProgress) {
  CursorCallbacks guard(Cursor);
  Cursor.OnRepairProgress = OnProgress;
  Cursor.SetPasswordEvent(Password);
  Cursor.RepairTable();
}

void RestructureTableFiles(TDataFile& Cursor, const TRestructureOptions& Options,
                           const TRestructureFieldDefs& Definitions, const TIndexDefs& IndexDefs,
                           const TPasswordRequestEvent& Password, const TProgressEvent& OnProgress,
                           const TDataLostEvent& OnDataLost) {
  TTableDescriptors d = EncodeRestructureDescriptors(Definitions, IndexDefs);
  CursorCallbacks guard(Cursor);
  // The events must be attached before RestructureTable, which does all its work within that one
  // call.
  Cursor.OnRestructureProgress = OnProgress;
  Cursor.OnDataLost = OnDataLost;
  Cursor.SetPasswordEvent(Password);
  Cursor.RestructureTable(Options.LanguageID, Options.SortID, Options.UserWord1, Options.UserWord2,
                          Options.Encrypted, Options.Password, Options.Description,
                          Options.BlobBlockSize, d.Fields, d.Indexes);
}
