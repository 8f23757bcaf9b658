/*
 * Routes exceptions given to the application object into error boxes, by setting its OnException
 * to a lambda that calls ShowExceptionBox.
 */
#include "ui/guard/message_guard.h"

#include <string>

#include "platform/win1252.h"
#include "ui/interaction/interaction.h"

namespace {

bool IsValidUtf8(const std::string& s) {
  // Decoding replaces an invalid byte with U+FFFD, so the round trip differs: a lone E9 comes back
  // as EF BF BD.
  const QByteArray bytes = QByteArray::fromStdString(s);
  const QString decoded = QString::fromUtf8(bytes);
  return decoded.toUtf8() == bytes;
}

}  // namespace

QString ErrorBoxTitle() {
  const std::string& title = Application().Title;
  return title.empty() ? QStringLiteral("Zelvo Maintenance Software") : QString::fromStdString(title);
}

QString MessageText(const std::exception& E) {
  const std::string message = E.what();
  if (IsValidUtf8(message)) return QString::fromStdString(message);
  return QString::fromStdString(Win1252ToUtf8(message));
}

void ShowExceptionBox(const std::exception& E) { CurrentInteraction().ShowError(ErrorBoxTitle(), MessageText(E)); }

// The former handler is copied before the new one replaces it, so nested guards unwind in reverse
// order.
ScopedMessageGuard::ScopedMessageGuard() : previous_(Application().OnException) { InstallMessageGuard(); }

ScopedMessageGuard::~ScopedMessageGuard() { Application().OnException = previous_; }

void InstallMessageGuard() {
  Application().OnException = [](TObject*, const std::exception& E) { ShowExceptionBox(E); };
}
