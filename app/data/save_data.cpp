/*
 * Walks the data module's tables to post pending rows or to close them; DefaultsTable takes part
 * only in the closing, so SaveData never posts a row pending there.
 */
#include "app/data/save_data.h"

#include "app/data/datamodule.h"
#include "components/table/varnel_table.h"

void SaveData(TDatamodule1& Module) {
  for (TVarnelTable* table : {Module.Type1Table, Module.Type2Table, Module.Type3Table, Module.Type4Table}) {
    if (table->State() == dsEdit || table->State() == dsInsert) table->Post();
  }
}

void CloseFiles(TDatamodule1& Module) {
  for (TVarnelTable* table : {Module.Type1Table, Module.Type2Table, Module.Type3Table, Module.Type4Table,
                              Module.DefaultsTable}) {
    table->Close();
  }
}
