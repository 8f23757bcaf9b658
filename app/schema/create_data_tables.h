// The schema routine: at every start, makes the five tables of the journal
// exist in the folder "data" below the current directory with exactly the
// structure of JournalTables(). A missing table is created ("defaults.dat"
// then gets its row of four 999s); an existing one is repaired; then every
// table is restructured to its definition, so an older table migrates field
// by position. A "defaults.dat" left without its row gets the row of 999s
// after its restructure.
//
// Works with one temporary exclusive table component owned by the
// application object, freed whatever happens. Catches nothing: the first
// failure leaves the routine, and the later tables are not touched.
#pragma once

class TVarnelTable;
struct JournalTableSpec;

// The routine's definition steps for one table (also for tools that repeat
// its work): FieldDefs, IndexDefs, and RestructureFieldDefs numbered by
// position, each cleared first.
void DefineTableFields(TVarnelTable& Table, const JournalTableSpec& Spec);
void DefineTableIndexes(TVarnelTable& Table, const JournalTableSpec& Spec);
void DefineTableRestructure(TVarnelTable& Table, const JournalTableSpec& Spec);

// Requires: Datamodule1 exists with BrevantDB connected and no table of it
// open (the data module's creation handler).
void CreateDataTables();
