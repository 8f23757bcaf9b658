// PendingFile: a file written under a temporary name beside its target that
// takes the target's name only when the writing is done. A run stopped
// half-way (cancelled, failed) leaves nothing under the target's name and
// an existing target as it was.
#pragma once

#include <QString>
#include <QTemporaryFile>

class PendingFile {
 public:
  // Makes the temporary file (empty, closed) beside target. Throws
  // Exception when the target's folder cannot take it.
  explicit PendingFile(const QString& target);
  // Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Where to write meanwhile.
  QString Path() const { return temporary_.fileName(); }
  // Gives the written file the target's name in one step, replacing any
  // file there (whose permissions it takes; a new one gets the usual ones).
  // Throws Exception when it cannot.
  void Commit();

 private:
  QString target_;
  QTemporaryFile temporary_;
};
