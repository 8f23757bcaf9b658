#include "app/guard/message_guard.h"

#include <QString>

#include <utility>

#include "ui/interaction/interaction.h"

bool Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    Application().HandleException(nullptr);
    return false;
  }
}

ScopedMessageGuard::ScopedMessageGuard() : previous_(std::move(Application().OnException)) {
  Application().OnException = [](TObject*, const std::exception& error) {
    CurrentInteraction().ShowError(QString::fromStdString(Application().Title),
                                   QString::fromUtf8(error.what()));
  };
}

ScopedMessageGuard::~ScopedMessageGuard() { Application().OnException = std::move(previous_); }
