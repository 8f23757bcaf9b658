// Screenshots of the main window's nine views on the sample rows
// (TMainForm-Type1.png .. TMainForm-Type9.png), of each edit dialog on a
// row (TType1EditForm.png .. TType4EditForm.png) and of the journal dialog
// on a new entry (TType1EditForm-new.png).
#pragma once

#include <QString>

class TMainForm;

// Runs in the current folder (a fresh one with "pics"): makes the data
// module and opens its tables there as the first start does (loading the
// sample rows), and saves the PNGs into out. Throws std::runtime_error when
// a file cannot be written.
void SaveJournalViews(TMainForm& form, const QString& out);
