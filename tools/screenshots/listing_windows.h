// Screenshots of the listings and graphs over the first-run sample data:
// TReportForm.png, the first page of each listing (Rep1-page1.png ..
// Rep5-page1.png), TGraphForm.png and the three enlarged graphs
// (TGenericGraphForm-1.png .. -3.png). The journal runs in a fresh folder,
// which makes its tables and loads the samples, and its Reports and Graphs
// buttons are pressed. Then the record views and the graphs again over
// journals at real size: 2,000 entries of each kind in the eight categories
// (TMainForm-Type1-2000.png .., TGraphForm-2000.png,
// TGenericGraphForm-2000-1.png ..) and entries whose texts are as long as
// their fields allow (TMainForm-Type1-longest.png, TGraphForm-longest.png, ..).
#pragma once

#include <QString>

class ScriptedInteraction;

// Saves the PNGs into out. pics is the folder of the generated pictures;
// interaction is the installed interaction object. Throws
// std::runtime_error when a window shows an error box or a file cannot be
// written.
// Requires: the data-access components are not started (this starts and
// ends them).
void SaveListingWindows(const QString& out, const QString& pics, ScriptedInteraction& interaction);

// The preview window of each listing as it opens over a journal of 2,000
// entries of each kind (PreviewWindow-Rep1-2000.png .. -Rep5-2000.png), the
// same way.
void SaveFullListings(const QString& out, const QString& pics, ScriptedInteraction& interaction);
