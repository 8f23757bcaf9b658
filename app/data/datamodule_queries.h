// The data module's queries: StandardUpdateQuery (live, no SQL), the four
// report queries and the three graph queries, each on "Brevant" with the
// lock settings 15 and 100.
#pragma once

class TDatamodule1;

// Creates the queries as components of Module and stores them in its members.
void CreateDataModuleQueries(TDatamodule1& Module);
