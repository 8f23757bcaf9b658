// The main window's two steps of closing the data, on the data module's
// tables: SaveData posts every record table left in edit or insert state,
// CloseFiles closes the five tables.
#pragma once

class TDatamodule1;

// Type1Table .. Type4Table in this order: Post when in dsEdit or dsInsert.
// The first failing post raises and leaves that table (and the later ones)
// in their state, so a later SaveData posts again.
void SaveData(TDatamodule1& Module);
// Closes Type1Table, Type2Table, Type3Table, Type4Table and DefaultsTable,
// in this order.
void CloseFiles(TDatamodule1& Module);
