// Journal folders for the start-up benchmark: the five tables as the
// journal makes them, then entries written into every record table
// through exclusive table components, the counters past the first run.
#pragma once

#include <string>

namespace bench {

// Bytes of the picture on each photograph and link.
inline constexpr int kPictureBytes = 50 * 1024;

// Makes folder/data with the journal's tables holding entries rows per
// record table (memos of about 120 characters; a picture of kPictureBytes
// on each photograph and link) and the counters at 1000 + entries.
// Requires: the data-access components are started; folder exists.
void FillJournal(const std::string& folder, int entries);

}  // namespace bench
