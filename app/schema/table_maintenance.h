// The three maintenance calls of the schema routine on a closed table
// component: create, repair and restructure its files in its database's
// directory, holding the database for the call, with the table's lock
// settings, its session's password request and its progress events.
#pragma once

class TRestructureFieldDefs;
class TVarnelTable;

// New files from Table's FieldDefs and IndexDefs.
void CreateTableOf(TVarnelTable& Table);
// The engine's repair of Table's files.
void RepairTableOf(TVarnelTable& Table);
// Brings Table's files to Definitions and Table's IndexDefs with language 0,
// sort 0, user words 1 and 0, no encryption or password, no description
// and BLOB blocks of 512 bytes.
void RestructureTableOf(TVarnelTable& Table, const TRestructureFieldDefs& Definitions);
