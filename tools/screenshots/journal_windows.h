// Screenshots of the journal's windows, run in a fresh folder whose "pics"
// holds the generated pictures: TSplashForm.png (while the tables open),
// TMainForm-welcome.png (after the first activation), TAboutForm.png, and
// the views and edit dialogs on the sample rows (journal_views.h).
#pragma once

#include <QString>

class ScriptedInteraction;

// Saves the PNGs into out. pics is the folder of the generated pictures;
// interaction is the installed interaction object. Throws
// std::runtime_error when a window shows an error box or a file cannot be
// written.
void SaveJournalWindows(const QString& out, const QString& pics,
                        const ScriptedInteraction& interaction);
