// Journals at real size, for the benchmarks and the screenshots: the five
// tables as the journal makes them, then entries written into every record
// table through exclusive table components, the counters past the first
// run.
#pragma once

#include <memory>
#include <string>

class TVarnelTable;

namespace filler {

// Makes folder/data with the journal's five tables, as the journal's own
// schema routine makes them on a first start (no entries in them).
// Requires: the data-access components are started; folder exists.
void MakeJournalTables(const std::string& folder);

// The table name in the folder data, opened exclusively.
std::unique_ptr<TVarnelTable> ExclusiveTable(const std::string& data, const std::string& name);

// Bytes of the picture on each photograph and link (a 24-bit bitmap).
inline constexpr int kPictureBytes = 50 * 1024;

// A bitmap file of about kPictureBytes, its colours drawn from seed.
std::string PictureBytes(unsigned seed);

// Makes folder/data with the journal's tables holding entries rows per
// record table and the counters at 1000 + entries. Every entry has a title,
// a date, a category and notes of about 120 characters in words; an
// activity is due a week after its date and every fourth one is done; a
// link has a web address; every photograph and link has a picture of
// kPictureBytes.
// Requires: the data-access components are started; folder exists.
void FillJournal(const std::string& folder, int entries);

}  // namespace filler
