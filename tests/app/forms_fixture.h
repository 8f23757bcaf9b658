// FormsTest: the fixture of the window tests: a fresh journal folder as the
// current directory, the scripted interaction object (an unanswered question
// or unscripted dialog fails the test) and the message guard showing errors
// through it, titled with the application title. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ui/guard/message_guard.h"
#include "app/titles.h"
#include "classlib/application.h"
#include "journal_folder.h"
#include "support/test_interaction.h"

namespace app_testing {

using Kind = ScriptedInteraction::CallKind;

class FormsTest : public ::testing::Test {
 protected:
  FormsTest() { Application().Title = kApplicationTitle; }

  std::vector<ScriptedInteraction::Call> Errors() const { return ui_.get().CallsOf(Kind::Error); }

  JournalFolder folder_;
  mutable testing_support::TestInteraction ui_;
  ScopedMessageGuard guard_;
};

}  // namespace app_testing
