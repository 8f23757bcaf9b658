/*
 * Opens the database, then its tables, reporting progress as it goes, and uses the first counter
 * to decide whether the sample entries are due. DefaultsTable stays open until that decision is
 * made; the record tables are left open.
 */
#include "app/startup/open_dbs.h"

#include "app/data/datamodule.h"
#include "app/samples/sample_data.h"
#include "app/schema/table_schema.h"
#include "classlib/dataset/field.h"
#include "components/session/database.h"
#include "components/table/varnel_table.h"
#include "platform/file_system.h"

void OpenDBs(OpeningProgress& Splash, TDatamodule1& Module) {
  Splash.ShowLoading();
  Module.BrevantDB->Close();
  Module.BrevantDB->SetDirectory(platform::CurrentDirectory() + "/data");
  Module.BrevantDB->Open();
  Splash.Pause();
  for (TVarnelTable* table : {Module.DefaultsTable, Module.Type1Table, Module.Type2Table, Module.Type3Table,
                              Module.Type4Table}) {
    table->Open();
    Splash.Pause();
  }
  TVarnelTable& defaults = *Module.DefaultsTable;
  if (defaults.FieldByName(kCounterFields[0])->AsInteger() == kFirstRunCounter) {
    // The counters are raised after the loading, so an exception from it leaves before they are
    // set here.
    DeleteSampleData();
    LoadSampleData();
    defaults.Edit();
    for (const char* name : kCounterFields) defaults.FieldByName(name)->SetAsInteger(kFirstKeeperNumber);
    defaults.Post();
  }
  defaults.Close();
}
