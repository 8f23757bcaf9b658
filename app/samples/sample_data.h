// The first run's sample entries. DeleteSampleData removes every row
// numbered below 1000 from the four record tables; LoadSampleData inserts
// the rows of sample_rows.h: the number field first, then the columns in
// order, dates from the clock (Now, date part), memos as lines ending in
// CR LF, pictures byte for byte from the current directory's "pics".
//
// Both work on Datamodule1's tables, open shared, and catch nothing: a
// missing picture or an engine error stops the load at that row; the rows
// posted before it stay.
#pragma once

// Requires: Datamodule1's four record tables are open.
void DeleteSampleData();
// Requires: as DeleteSampleData.
void LoadSampleData();
