/*
 * Holds the one process-wide pointer behind CurrentInteraction, which ScopedInteraction objects
 * save and restore like a stack.
 */
#include "ui/interaction/interaction.h"

#include <cstdio>
#include <cstdlib>

namespace {

Interaction* installed = nullptr;  // not owned; set by ScopedInteraction

}  // namespace

Interaction::~Interaction() = default;

Interaction& CurrentInteraction() {
  if (installed == nullptr) {
    std::fputs("no interaction object is installed\n", stderr);
    std::abort();
  }
  return *installed;
}

// Nested scopes must end in reverse order, since each destructor restores the pointer its
// constructor found.
ScopedInteraction::ScopedInteraction(Interaction& interaction) : previous_(installed) {
  installed = &interaction;
}

ScopedInteraction::~ScopedInteraction() { installed = previous_; }

QString QuestionText(const QString& question) {
  QString shown = question;
  shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return shown;
}
