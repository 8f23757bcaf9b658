/*
 * Gives a run its own temporary directory with the pictures in "pics", and turns recorded error
 * boxes into exceptions. The current directory belongs to the whole process, so it is switched
 * only after every copy has succeeded, and a failed constructor leaves it alone.
 */
#include "tools/screenshots/fresh_folder.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <string>

#include "support/interaction/scripted_interaction.h"

FreshJournalFolder::FreshJournalFolder(const QString& pics) : previous_(QDir::currentPath()) {
  if (!folder_.isValid() || !QDir(folder_.path()).mkdir(QStringLiteral("pics"))) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  for (const QString& name : QDir(pics).entryList(QDir::Files)) {
    if (!QFile::copy(pics + "/" + name, folder_.path() + "/pics/" + name)) {
      throw std::runtime_error("cannot copy the picture " + name.toStdString());
    }
  }
  QDir::setCurrent(folder_.path());
}

// This body runs before the members are destroyed, so the process has left the folder when
// QTemporaryDir removes it.
FreshJournalFolder::~FreshJournalFolder() { QDir::setCurrent(previous_); }

void ExpectNoErrors(const ScriptedInteraction& interaction, const char* window) {
  const auto errors = interaction.CallsOf(ScriptedInteraction::CallKind::Error);
  if (!errors.empty()) {
    throw std::runtime_error(std::string(window) + ": " + errors.front().text.toStdString());
  }
}
