// What a test of controls on a form needs around it: fixed format settings,
// the scripted interaction and the message guard, installed for the life of
// the object and taken down in reverse order. Header-only.
#pragma once

#include "platform/format_settings.h"
#include "support/test_interaction.h"
#include "ui/guard/message_guard.h"

namespace testing_support {

struct GuardedScreen {
  FormatSettingsGuard settings;
  TestInteraction ui;
  ScopedMessageGuard guard;
};

}  // namespace testing_support
