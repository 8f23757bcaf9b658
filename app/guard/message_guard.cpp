#include "app/guard/message_guard.h"

#include "app/titles.h"
#include "ui/interaction/interaction.h"

QString ErrorBoxTitle() {
  const std::string& title = Application().Title;
  return QString::fromStdString(title.empty() ? std::string(kApplicationTitle) : title);
}

ScopedMessageGuard::ScopedMessageGuard() : previous_(std::move(Application().OnException)) {
  Application().OnException = [](TObject*, const std::exception& error) {
    CurrentInteraction().ShowError(ErrorBoxTitle(), QString::fromUtf8(error.what()));
  };
}

ScopedMessageGuard::~ScopedMessageGuard() { Application().OnException = std::move(previous_); }
