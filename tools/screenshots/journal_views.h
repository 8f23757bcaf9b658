// Screenshots of the main window's nine views on a few rows of each kind
// (TMainForm-Type1.png .. TMainForm-Type9.png), of each edit dialog on a
// row (TType1EditForm.png .. TType4EditForm.png) and of the journal dialog
// on a new entry (TType1EditForm-new.png).
#pragma once

#include <QString>

class TMainForm;

// Runs in the current folder (a fresh one): makes the data module and its
// tables there, adds the rows, and saves the PNGs into out. pics is the
// folder of the generated pictures. Throws std::runtime_error when a
// window shows an error box or a file cannot be written.
void SaveJournalViews(TMainForm& form, const QString& out, const QString& pics);
