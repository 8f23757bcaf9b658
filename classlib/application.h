// The application object: the root owner of the program's forms and data
// module, its title, and the one place where an exception that nobody
// catches is reported. The visual layer installs its message guard as the
// exception handler; without one the message goes to standard error.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "classlib/component.h"

class TApplication : public TComponent {
 public:
  // Sender: the object whose work failed (may be nullptr); E: the exception.
  using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

  TApplication() : TComponent(nullptr) {}

  std::string Title;
  // The replaceable handler; empty: ShowException.
  TExceptionEvent OnException;

  // Reports the exception being handled. Requires: called inside a catch
  // block. Never throws (an exception of the handler is reported on standard
  // error instead).
  void HandleException(TObject* Sender);
  // Reports E: to OnException when assigned, else ShowException.
  void HandleException(TObject* Sender, const std::exception& E);
  // The fallback report: "<Title>: <message>" on standard error.
  void ShowException(const std::exception& E);
};

// The process's application object (made on first use; freed at exit, after
// DestroyComponents has freed what it owns).
TApplication& Application();
