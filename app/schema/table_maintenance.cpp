/*
 * Creates, repairs and restructures the files of a closed table component along one path. A
 * MaintenanceUse sets the database's maintenance flag, builds a cursor from the component's
 * settings and clears the flag when the call ends, also after an error. The three functions differ
 * in the engine call they make and in the definitions and events they pass to it.
 */
#include "app/schema/table_maintenance.h"

#include <memory>

#include "components/maintenance/maintenance_calls.h"
#include "components/session/database.h"
#include "components/session/session.h"
#include "components/table/varnel_table.h"
#include "engine/text_utils.h"

namespace {

// Holds Table's database for one maintenance call.
class MaintenanceUse {
 public:
  // The check comes before the flag: if it throws on an open table, the object was never built,
  // its destructor does not run and the flag stays untouched.
  explicit MaintenanceUse(TVarnelTable& Table) : table_(Table) {
    table_.CheckInactive();
    table_.SetDBFlag(dbfMaintenance, true);
  }
  // An exception leaving a destructor would end the program, so a failure to clear the flag is
  // dropped.
  ~MaintenanceUse() {
    try {
      table_.SetDBFlag(dbfMaintenance, false);
    } catch (...) {
    }
  }
  MaintenanceUse(const MaintenanceUse&) = delete;
  MaintenanceUse& operator=(const MaintenanceUse&) = delete;

  std::unique_ptr<TDataFile> Cursor() const {
    TMaintenanceCursorSettings settings;
    settings.FileName = AddBackslash(table_.Database()->Directory()) + table_.TableName();
    settings.InMemory = table_.InMemory();
    settings.LockRetryCount = table_.LockRetryCount();
    settings.LockWaitTime = table_.LockWaitTime();
    return NewMaintenanceCursor(&table_, settings);
  }
  // Without a session the handler is empty.
  TPasswordRequestEvent Password() const {
    TVarnelSession* session = table_.Database()->Session();
    return session != nullptr ? session->PasswordRequest() : TPasswordRequestEvent();
  }

 private:
  TVarnelTable& table_;
};

}  // namespace

void CreateTableOf(TVarnelTable& Table) {
  MaintenanceUse use(Table);
  // The cursor is a temporary that dies at the end of this statement, so it is gone before use
  // clears the flag.
  CreateTableFiles(*use.Cursor(), Table.FieldDefs(), Table.IndexDefs());
}

void RepairTableOf(TVarnelTable& Table) {
  MaintenanceUse use(Table);
  RepairTableFiles(*use.Cursor(), use.Password(), Table.OnRepairProgress);
}

void RestructureTableOf(TVarnelTable& Table, const TRestructureFieldDefs& Definitions) {
  MaintenanceUse use(Table);
  TRestructureOptions options;  // 0, 0, 1, 0, not encrypted, 512
  RestructureTableFiles(*use.Cursor(), options, Definitions, Table.IndexDefs(), use.Password(),
                        Table.OnRestructureProgress, Table.OnDataLost);
}
