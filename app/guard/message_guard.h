// The message guard: handlers run inside it, and an exception one throws is
// reported by the application object's exception handler instead of
// crossing Qt's event loop. The installed handler shows the message in an
// error box of the interaction object, titled with the application title.
#pragma once

#include <QObject>
#include <functional>

#include "classlib/application.h"

// Runs handler; an exception it throws goes to Application().HandleException.
// Returns false when the handler threw. Never throws.
bool Guarded(const std::function<void()>& handler);

// Connects signal of sender to receiver's handler, run inside the guard.
// The connection ends when sender or receiver is destroyed.
template <class Sender, class Signal, class Receiver>
void ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                    void (Receiver::*handler)()) {
  QObject::connect(sender, signal, receiver, [receiver, handler] {
    Guarded([receiver, handler] { (receiver->*handler)(); });
  });
}

// Installs the error box as Application().OnException for its own lifetime
// and puts back the handler before. The box goes through CurrentInteraction()
// at the time of the error.
class ScopedMessageGuard {
 public:
  ScopedMessageGuard();
  ~ScopedMessageGuard();
  ScopedMessageGuard(const ScopedMessageGuard&) = delete;
  ScopedMessageGuard& operator=(const ScopedMessageGuard&) = delete;

 private:
  TApplication::TExceptionEvent previous_;
};
