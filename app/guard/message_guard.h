// The message guard: handlers run inside it, and an exception one throws is
// reported by the application object's exception handler instead of
// crossing Qt's event loop.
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

// The error box itself (ScopedMessageGuard, InstallMessageGuard) is the
// visual layer's: ui/guard/message_guard.h.
