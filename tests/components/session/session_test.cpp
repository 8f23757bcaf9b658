// Sessions: the unit's start and end, start and stop, names, the private
// directory and the session lock.
#include <memory>
#include <stdexcept>
#include <string>

#include "support/components_fixture.h"
#include "components/session/session_tables.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "support/temp_dir.h"

namespace {

using SessionUnitTest = ComponentsTest;

// The fixture has already done the first start, as Session() is used before the call here.
// Comparing the pointer as well as the count shows that the same object lives on, not a new
// default session in its place.
TEST_F(SessionUnitTest, ASecondStartKeepsTheSessions) {
  TVarnelSession* def = Session();
  StartDataAccessComponents();
  EXPECT_EQ(Session(), def);
  EXPECT_EQ(Sessions().Count(), 1);
}

TEST_F(SessionUnitTest, TheEndFreesTheSessionsAndStopsTheEngine) {
  // The session has no owner and the test never deletes it. After EndDataAccessComponents the
  // pointer dangles, so nothing below may touch extra.
  auto* extra = new TVarnelSession(nullptr);  // freed by the end
  extra->SetSessionName("Extra");
  extra->SetActive(true);
  ASSERT_TRUE(EngineInitialized());
  EndDataAccessComponents();
  EXPECT_FALSE(EngineInitialized());
  EXPECT_FALSE(DataAccessComponentsStarted());
  // After the end the session list is refused with an error instead of being made anew, so code
  // that runs late cannot bring the components back by accident.
  EXPECT_THROW(Sessions(), EDatabaseError);
  EndDataAccessComponents();  // a second end does nothing
}

// Sum := Id * 2 is computed by the SQL layer's compiler, which the start
// installs before any query ran.
TEST_F(SessionUnitTest, CalculatedFieldsComputeAfterTheStart) {
  Session()->SetActive(true);
  testing_support::TempDir dir;
  testing_support::IdTableSpec().Field("Twice", fcInteger).Calculated("Id * 2").Create(dir.Path("calc.DAT"));
  TDataFile table;
  table.SetFileName(dir.Path("calc.DAT"));
  table.Open();
  // The raw cursor works on a record buffer the caller owns. It must have the logical record size
  // and go through InitRecord before a field is set in it.
  std::vector<uint8_t> record(static_cast<size_t>(table.LogicalRecordSize()));
  table.InitRecord(record.data());
  uint8_t value[8] = {};
  le::PutI32(value, 21);
  // Field numbers count from 1: Id is 1 and Twice is 2. Writing 21 to field 1 is enough for field
  // 2 to read 21 * 2 = 42 from the same buffer, with no insert or post.
  table.SetFieldValue(true, 1, record.data(), value, false);
  // isNull and out start with wrong answers, so a read that leaves them untouched fails the checks
  // below.
  bool isNull = true;
  uint8_t out[8] = {};
  table.GetFieldValue(true, 2, record.data(), out, isNull);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(le::GetI32(out), 42);
}

using SessionTest = ComponentsTest;

// One way to make a start fail. arrange prepares a fresh session without a name, and message is
// expected from SetActive and again from OpenDatabase.
struct FailedStart {
  const char* name;
  std::function<void(TVarnelSession&)> arrange;
  std::string message;
};

TEST_F(SessionTest, AFailedStartLeavesTheSessionInactive) {
  const FailedStart cases[] = {
      {"startup handler fails",
       [](TVarnelSession& s) {
         // The name lets this start get past the check that stops the second case, so that the
         // handler's own error is the one that comes out.
         s.SetSessionName("Second");
         s.OnStartup = [](TObject*) { throw EDatabaseError("no start today"); };
       },
       "no start today"},
      {"no name", [](TVarnelSession&) {}, "Session name is missing."},
  };
  for (const FailedStart& c : cases) {
    SCOPED_TRACE(c.name);
    TVarnelSession s(nullptr);
    c.arrange(s);
    EXPECT_EQ(DatabaseErrorOf([&] { s.SetActive(true); }), c.message);
    EXPECT_FALSE(s.Active());
    EXPECT_EQ(s.Handle(), nullptr);
    // OpenDatabase on an inactive session tries the start itself and so fails with the same
    // message. The path would need a temporary database, which must not stay in the session's
    // list.
    EXPECT_EQ(DatabaseErrorOf([&] { s.OpenDatabase("/srv/data", nullptr); }), c.message);
    EXPECT_EQ(s.DatabaseCount(), 0);  // no temporary database left behind
  }
}

// Two databases are in the session: db, a component with a name, and the temporary one made for
// the path that ds uses. Stopping leaves a count of 1, since db belongs to the test and is closed
// but not freed.
TEST_F(SessionTest, StoppingFreesTemporaryDatabasesAndClosesTheOthers) {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  db.Open();
  FakeDataSet ds(nullptr, "/srv/data");
  ds.Connect();
  ASSERT_EQ(Session()->DatabaseCount(), 2);
  Session()->SetActive(false);
  EXPECT_FALSE(EngineInitialized());
  ASSERT_EQ(Session()->DatabaseCount(), 1);
  EXPECT_FALSE(db.Connected());
  EXPECT_EQ(ds.Database(), nullptr);  // disconnected by its temporary database's end
}

TEST_F(SessionTest, ANonDefaultStopGivesTheEngineBackToTheDefaultSession) {
  TVarnelSession s(nullptr);
  s.SetSessionName("Second");
  s.MakeCurrent();
  // The second call must not stack up: the single stop below has to be enough to hand the engine
  // back to the default session.
  s.MakeCurrent();
  EXPECT_EQ(CurrentEngineSession(), s.Handle());
  s.SetActive(false);
  EXPECT_EQ(CurrentEngineSession(), Session()->Handle());
  EXPECT_TRUE(EngineInitialized());
}

TEST_F(SessionTest, PrivateDirIsKeptWholeAndInItsLetterCase) {
  // The path has 18 + 300 = 318 characters, more than a 255-character string type could hold, and
  // mixed letter case, so both cutting and case folding would show.
  const std::string dir = "/tmp/Zelvo/Private" + std::string(300, 'x');
  Session()->SetPrivateDir(dir);
  EXPECT_EQ(Session()->PrivateDir(), dir);
  // Set before the start, the directory is kept by the session and handed to the engine when it
  // starts. Set on the active session, as below, it reaches the engine's session at once.
  Session()->SetActive(true);
  EXPECT_EQ(GetPrivateDirectory(), dir);
  EXPECT_EQ(Session()->PrivateDir(), dir);
  Session()->SetPrivateDir("/tmp/Other");
  EXPECT_EQ(GetEngineSession()->PrivateDirectory, "/tmp/Other");
}

// The engine's durability is one setting of the process: every session
// shows and sets the same, active or not.
TEST_F(SessionTest, DurabilityIsTheEnginesOneSetting) {
  // The setting outlives this test's sessions, so it is saved here and put back at the end.
  // Otherwise later tests in the process would run under drFull.
  const TDurability was = GetDurability();
  TVarnelSession other(nullptr);
  for (TDurability value : {drOff, drFull}) {
    other.SetDurability(value);
    EXPECT_EQ(GetDurability(), value);
    EXPECT_EQ(Session()->Durability(), value);
  }
  SetDurability(was);
}

TEST_F(SessionTest, NamesAreUniqueAndFixedWhileActive) {
  TVarnelSession s(nullptr);
  // The comparison ignores letter case, as the lookup of "SECOND" below does too, and the message
  // quotes the name as it was passed.
  EXPECT_EQ(DatabaseErrorOf([&] { s.SetSessionName("default"); }), "Session name default already exists.");
  s.SetSessionName("Second");
  s.SetActive(true);
  EXPECT_EQ(DatabaseErrorOf([&] { s.SetSessionName("Third"); }),
            "Cannot perform this operation on an active session.");
  EXPECT_EQ(Sessions().FindSession("SECOND"), &s);
}

TEST_F(SessionTest, AutoSessionsNumberThemselvesAndBindTheirOwnersComponents) {
  TComponent form(nullptr);
  // The dataset exists before the session does. Turning automatic naming on must therefore reach
  // back to components already on the form, while db below is created later and is bound as it is
  // made.
  auto* ds = new FakeDataSet(&form, "x");
  auto* s = new TVarnelSession(&form);
  s->SetName("Session1");
  s->SetAutoSessionName(true);
  // The name is the component's name, an underscore and the lowest free number. The number is
  // shared by the forms: the other form's Session1 becomes Session1_2, and once s gives 1 back, a
  // component named S becomes S_1.
  EXPECT_EQ(s->SessionName(), "Session1_1");
  EXPECT_EQ(ds->SessionName(), "Session1_1");
  EXPECT_EQ(DatabaseErrorOf([&] { s->SetSessionName("Mine"); }),
            "Cannot perform this operation on the active auto-session.");
  EXPECT_EQ(DatabaseErrorOf([&] { new TVarnelSession(&form); }), "This auto-session already exists.");

  auto* db = new TVarnelDatabase(&form);
  EXPECT_EQ(db->Session(), s);
  EXPECT_EQ(db->SessionName(), "Session1_1");

  TComponent otherForm(nullptr);
  auto* other = new TVarnelSession(&otherForm);
  other->SetName("Session1");
  other->SetAutoSessionName(true);
  EXPECT_EQ(other->SessionName(), "Session1_2");
  s->SetAutoSessionName(false);
  TComponent thirdForm(nullptr);
  auto* third = new TVarnelSession(&thirdForm);
  third->SetName("S");
  third->SetAutoSessionName(true);
  EXPECT_EQ(third->SessionName(), "S_1");  // the number given back is taken again
}

// The first session is neither named nor started, yet its presence on the form is enough for the
// refusal. The setter must also leave the flag off when it throws.
TEST_F(SessionTest, AnAutoSessionMustBeItsOwnersOnlySession) {
  TComponent form(nullptr);
  new TVarnelSession(&form);
  auto* second = new TVarnelSession(&form);
  second->SetName("Session2");
  EXPECT_EQ(DatabaseErrorOf([&] { second->SetAutoSessionName(true); }),
            "The active auto-session can be the only active session.");
  EXPECT_FALSE(second->AutoSessionName());
}

TEST_F(SessionTest, LockNestsAndMakesTheSessionCurrent) {
  TVarnelSession s(nullptr);
  s.SetSessionName("Second");
  {
    // The locks are released in reverse order at the end of the block, and the count goes from 2
    // to 0. The engine lock must then be free, which TryEnter shows; Leave balances that entry.
    TVarnelSessionLock outer(s);  // starts the inactive session
    TVarnelSessionLock inner(s);
    EXPECT_EQ(s.LockCount(), 2);
    EXPECT_TRUE(s.Active());
    EXPECT_EQ(CurrentEngineSession(), s.Handle());
  }
  EXPECT_EQ(s.LockCount(), 0);
  EXPECT_TRUE(Sessions().EngineLock().TryEnter());
  Sessions().EngineLock().Leave();
}

// Lock throws before it counts, so a caller that gets the error has nothing to unlock.
TEST_F(SessionTest, ALockThatCannotStartTheSessionIsNotHeld) {
  TVarnelSession s(nullptr);  // no name: the start fails
  EXPECT_EQ(DatabaseErrorOf([&] { s.Lock(); }), "Session name is missing.");
  EXPECT_EQ(s.LockCount(), 0);
}

TEST_F(SessionTest, StreamedActiveStartsTheSessionWhenLoaded) {
  TComponent form(nullptr);
  TComponentLoader load(&form);
  auto* s = new TVarnelSession(&form);
  s->SetSessionName("Loaded");
  // While the loader is at work the setter only notes the wish. Starting waits for Finish, when
  // the other properties have been read as well.
  s->SetActive(true);
  EXPECT_FALSE(s->Active());
  load.Finish();
  EXPECT_TRUE(s->Active());
}

}  // namespace
