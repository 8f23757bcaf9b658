// TestInteraction: a scripted interaction object installed for the life of
// a test, writing its PDFs into a temporary folder. A question or modal
// window without a scripted answer is a test failure. Header-only.
//
//   TestInteraction ui;
//   ui->AnswerQuestion(true);
//   ... code that asks ...
//   EXPECT_EQ(ui->CallsOf(ScriptedInteraction::CallKind::Question).size(), 1u);
#pragma once

#include <gtest/gtest.h>

#include "support/interaction/scripted_interaction.h"
#include "support/temp_dir.h"

namespace testing_support {

class TestInteraction {
 public:
  TestInteraction()
      : interaction_(QString::fromStdString(folder_.path()),
                     [](const QString& message) { ADD_FAILURE() << message.toStdString(); }),
        installed_(interaction_) {}

  ScriptedInteraction* operator->() { return &interaction_; }
  ScriptedInteraction& get() { return interaction_; }
  const TempDir& folder() const { return folder_; }

 private:
  TempDir folder_;
  ScriptedInteraction interaction_;
  ScopedInteraction installed_;
};

}  // namespace testing_support
