// The drawing of an entry's number from the counter row of "defaults.dat".
// The counter holds the next number of its kind; a stored 0 (or an empty
// field) counts as 1000. The row is read under its record lock (the Edit
// takes it and reads the row again), so instances sharing the table never
// draw one number twice.
#pragma once

#include <string>

class TVarnelTable;

// Opens defaults when closed, edits its row, stores the drawn number + 1
// in counter and posts; returns the drawn number. When the edit or the post
// fails, defaults is cancelled and the error is raised again.
// Requires: counter names an integer field of defaults.
int DrawNextNumber(TVarnelTable& defaults, const std::string& counter);
