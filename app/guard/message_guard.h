// The message guard, until the visual layer's own lands on this branch (same
// names and calls, so the forms switch by their include line): the
// application object's exception handler shows an error's message in a box
// titled with the application title through the interaction object, and the
// wrappers run every handler inside it, so no exception crosses Qt's event
// loop.
#pragma once

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

#include "classlib/application.h"

// The title of the error boxes: the application object's title, or
// "Zelvo Maintenance Software" while none is set.
QString ErrorBoxTitle();

// Installs the error box as Application().OnException for the life of the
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
// the signal's arguments or none.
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
