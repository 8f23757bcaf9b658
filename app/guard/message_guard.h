// The forms' message guard is the visual layer's (RunGuarded, Guarded,
// ScopedMessageGuard, ErrorBoxTitle).
#pragma once

#include "ui/guard/message_guard.h"
