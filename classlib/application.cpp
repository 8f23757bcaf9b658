/*
 * Reports exceptions through one path: the overload without an exception argument rethrows the one
 * in flight to recover its type, then hands it to the other, which calls OnException or falls back
 * to ShowException.
 */
#include "classlib/application.h"

#include <cstdio>

#include "platform/exceptions.h"

void TApplication::HandleException(TObject* Sender) {
  try {
    throw;
  } catch (const std::exception& e) {
    HandleException(Sender, e);
  } catch (...) {
    HandleException(Sender, Exception("Unknown exception"));
  }
}

void TApplication::HandleException(TObject* Sender, const std::exception& E) {
  if (!OnException) {
    ShowException(E);
    return;
  }
  // When the handler itself throws, its exception is the one reported here, not E.
  try {
    OnException(Sender, E);
  } catch (const std::exception& inner) {
    ShowException(inner);
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const std::exception& E) {
  std::fprintf(stderr, "%s: %s\n", Title.empty() ? "Exception" : Title.c_str(), E.what());
}

TApplication& Application() {
  static TApplication application;
  return application;
}
