// A few rows of each kind for the screenshots of the views and dialogs,
// with pictures from the generated "pics" folder.
#pragma once

#include <QString>

class TDatamodule1;

// Appends the rows to the four open record tables of module and leaves
// each table on its first row. pics is the folder of the generated pictures.
void AddScreenshotRows(TDatamodule1& module, const QString& pics);
