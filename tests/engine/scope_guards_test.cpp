#include "engine/scope_guards.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "engine/engine_fixture.h"

namespace {

// A bracketed object whose end can be made to fail.
struct Bracketed {
  int begun = 0, ended = 0;
  bool endFails = false;
  void Begin() { ++begun; }
  // Counts before throwing, so a failing end still shows as one attempt.
  void End() {
    ++ended;
    if (endFails) throw std::runtime_error("end failed");
  }
};
using TestBracket = Bracket<Bracketed, &Bracketed::Begin, &Bracketed::End>;

struct Pinnable {
  int pins = 0;
  void Pin() { ++pins; }
  void Unpin() { --pins; }
};

TEST(QuietClose, AFailingCloseOnAnErrorPathLeavesTheEarlierError) {
  int closes = 0;
  try {
    // Runs while the logic_error unwinds; an exception escaping the guard's destructor here would
    // terminate the program.
    QuietClose close([&] {
      ++closes;
      throw std::runtime_error("close failed");
    });
    throw std::logic_error("work failed");
  } catch (const std::logic_error&) {
  }
  EXPECT_EQ(closes, 1);
}

TEST(QuietClose, AnExplicitCloseReportsItsErrorAndRunsOnce) {
  int closes = 0;
  EXPECT_THROW(
      {
        QuietClose close([&] {
          ++closes;
          throw std::runtime_error("close failed");
        });
        close.Close();
      },
      std::runtime_error);
  EXPECT_EQ(closes, 1);
}

TEST(QuietClose, ADismissedCloseNeverRuns) {
  int closes = 0;
  {
    QuietClose close([&] { ++closes; });
    close.Dismiss();
  }
  EXPECT_EQ(closes, 0);
}

TEST(Bracket, EndsOnceHoweverTheScopeIsLeft) {
  Bracketed object;
  object.endFails = true;
  EXPECT_THROW(
      {
        TestBracket bracket(object);
        throw std::logic_error("work failed");
      },
      std::logic_error);
  EXPECT_EQ(object.begun, 1);
  EXPECT_EQ(object.ended, 1);
  {
    // endFails is still set, so the explicit Close throws; ended goes from 1 to 2 and stays there
    // when the scope ends.
    TestBracket bracket(object);
    EXPECT_THROW(bracket.Close(), std::runtime_error);
  }
  EXPECT_EQ(object.ended, 2);
  { TestBracket none(static_cast<Bracketed*>(nullptr)); }
  // Still 2 from the two real brackets: a null object is never begun.
  EXPECT_EQ(object.begun, 2);
}

TEST(Pinned, AMovedPinIsReleasedOnce) {
  Pinnable item;
  {
    Pinned<Pinnable> first(item);
    Pinned<Pinnable> second(std::move(first));
    EXPECT_EQ(item.pins, 1);
    Pinned<Pinnable> third;
    third = std::move(second);
    EXPECT_EQ(item.pins, 1);
  }
  // A release by a moved-from pin would take the count below zero.
  EXPECT_EQ(item.pins, 0);
}

class SessionPasswordTest : public EngineTest {};

TEST_F(SessionPasswordTest, LendsAMissingPasswordForTheScopeOnly) {
  TFileSession* session = GetEngineSession();
  {
    SessionPassword lent("secret");
    EXPECT_TRUE(session->HasPassword("secret"));
  }
  EXPECT_FALSE(session->HasPassword("secret"));
}

TEST_F(SessionPasswordTest, LeavesAPasswordTheSessionAlreadyKnew) {
  TFileSession* session = GetEngineSession();
  session->AddPassword("known");
  { SessionPassword lent("known"); }
  EXPECT_TRUE(session->HasPassword("known"));
  { SessionPassword none(""); }
  // Only "known" is counted, as an empty password adds no entry.
  EXPECT_EQ(session->Passwords().Count(), 1u);
}

}  // namespace
