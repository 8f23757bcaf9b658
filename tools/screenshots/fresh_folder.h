// Helpers of the journal's screenshots: a fresh folder to run the journal
// in, and the check that a window was drawn without an error box.
#pragma once

#include <QString>
#include <QTemporaryDir>

class ScriptedInteraction;

// Makes a fresh folder the current directory, with a copy of the pictures,
// and puts the directory before back at the end. Throws std::runtime_error
// when the folder or a copy cannot be made.
class FreshJournalFolder {
 public:
  explicit FreshJournalFolder(const QString& pics);
  ~FreshJournalFolder();
  FreshJournalFolder(const FreshJournalFolder&) = delete;
  FreshJournalFolder& operator=(const FreshJournalFolder&) = delete;

 private:
  QString previous_;
  QTemporaryDir folder_;
};

// An error box means a window was drawn without what it shows: throws
// std::runtime_error naming window and the box's text.
void ExpectNoErrors(const ScriptedInteraction& interaction, const char* window);
