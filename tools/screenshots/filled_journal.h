// Journals at real size for the screenshots: the journal's five tables made
// by its own schema routine in a folder's "data", then entries of every kind
// written through exclusive table components, the counters past the first
// run (so no sample entries are loaded).
#pragma once

#include <QString>

enum class EntryValues {
  // Short names, the eight categories in turn, a memo of about 120
  // characters, a web address, the pictures of "pics".
  Ordinary,
  // Every text at the longest its field allows (names and addresses of 250
  // characters, categories of 40 of eight kinds), memos of about 2,000
  // characters.
  Longest,
};

// Writes entries rows of each kind into folder's journal; the pictures come
// from pics (the fish bitmaps for photographs, the link icons for links).
// Requires: the data-access components are started; folder exists.
// Throws what the tables throw, or std::runtime_error when a picture
// cannot be read.
void FillJournal(const QString& folder, const QString& pics, int entries, EntryValues values);
