// Events of the class library: assignable callables, empty when unassigned.
// The owner of an event calls it only when it is assigned.
#pragma once

#include <functional>

class TObject;

// Sender is the object that raises the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;
