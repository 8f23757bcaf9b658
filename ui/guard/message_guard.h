// The message guard: the application object's exception handler, which shows
// an error's message in a box titled with the application title through the
// interaction object, and the wrappers that run every handler inside it, so
// that no exception crosses Qt's event loop.
#pragma once

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

#include "classlib/application.h"

// The title of the error boxes: the application object's title, or
// "Zelvo Maintenance Software" while none is set.
QString ErrorBoxTitle();
// An exception's message for the screen: UTF-8 as it stands; text that is
// not valid UTF-8 is read as Windows-1252 (the engine's text).
QString MessageText(const std::exception& E);
// The guard itself: the error box with E's message.
void ShowExceptionBox(const std::exception& E);

// Installs the guard as Application().OnException for the life of the
// object and puts back the handler that was there before.
class ScopedMessageGuard {
 public:
  ScopedMessageGuard();
  ~ScopedMessageGuard();
  ScopedMessageGuard(const ScopedMessageGuard&) = delete;
  ScopedMessageGuard& operator=(const ScopedMessageGuard&) = delete;

 private:
  TApplication::TExceptionEvent previous_;
};

// Installs the guard for the rest of the process (the program's main).
void InstallMessageGuard();

// Runs work; an exception it raises goes to the application object's handler
// and no further. Answers whether work finished without one.
template <class Work>
bool RunGuarded(TObject* Sender, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    Application().HandleException(Sender);
    return false;
  }
}

// A handler for connect() that runs handler inside the guard; handler takes
// the signal's arguments or none:
//   connect(button, &QPushButton::clicked, form, Guarded([form] { form->OkClick(); }));
template <class Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) mutable {
    RunGuarded(nullptr, [&] {
      if constexpr (std::is_invocable_v<Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    });
  };
}
