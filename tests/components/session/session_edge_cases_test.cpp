// The edge cases of sessions and databases, one table.
#include <functional>
#include <memory>
#include <ostream>

#include "support/components_fixture.h"
#include "engine/file_session.h"

namespace {

// Runs a table of named functions as one parameterized test, each on a fresh fixture. The
// functions cover how the default session starts, how databases and datasets come to share names
// and handles, and when a connection ends. Each function builds its own components on the stack
// and checks them in place, so they leave through their destructors before the fixture is torn
// down. A new case needs its function and an entry in kEdgeCases; without the entry it does not
// run.
struct EdgeCase {
  const char* name;
  std::function<void()> body;
};
// A case prints as its name, not as the bytes of its function object.
inline void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

void DefaultSessionAfterStart() {
  // An assertion that ends the function, because the next line reads entry 0.
  ASSERT_EQ(Sessions().Count(), 1);
  TVarnelSession* def = Sessions().Sessions(0);
  EXPECT_EQ(def, Session());
  EXPECT_EQ(def->SessionName(), "Default");
  EXPECT_FALSE(def->Active());
  EXPECT_TRUE(def->IsDefault());
  // The empty name stands for the default session, and "default" finds it in spite of the case.
  EXPECT_EQ(Sessions().GetSession(""), def);
  EXPECT_EQ(Sessions().FindSession("default"), def);
  EXPECT_EQ(DatabaseErrorOf([] { Sessions().GetSession("Other"); }),
            "Session name Other is not valid.");
}

void OpeningADatabaseActivatesItsSession() {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  // Works as Open does and pulls up what lies below: the database starts its session, and the
  // session the engine.
  db.SetConnected(true);
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(Session()->Active());
  EXPECT_TRUE(EngineInitialized());
}

void ASecondSessionStartsTheDefaultFirst() {
  TVarnelSession second(nullptr);
  second.SetSessionName("Second");
  second.SetActive(true);
  EXPECT_TRUE(Session()->Active());
  EXPECT_TRUE(second.Active());
  // Starting the default session along with the second does not merge them; each has an engine
  // session of its own.
  EXPECT_NE(second.Handle(), Session()->Handle());
}

void AComponentRefusesAPathAsItsName() {
  TVarnelDatabase db(nullptr);
  EXPECT_EQ(DatabaseErrorOf([&] { db.SetDatabaseName("C:\\data"); }),
            "Database name C:\\data is not valid.");
  EXPECT_EQ(DatabaseErrorOf([&] { db.SetDatabaseName("/srv/data"); }),
            "Database name /srv/data is not valid.");
  // A refused name is not kept, so the database is as it was before the two attempts.
  EXPECT_EQ(db.DatabaseName(), "");
}

void ADataSetNamingAPathGetsATemporaryDatabaseOverIt() {
  FakeDataSet ds(nullptr, "C:\\data");
  ds.Connect();
  ASSERT_NE(ds.Database(), nullptr);
  EXPECT_TRUE(ds.Database()->Temporary());
  // The path is taken over unchanged as the directory, backslash included.
  EXPECT_EQ(ds.Database()->Directory(), "C:\\data");
  FakeDataSet unnamed(nullptr, "");
  unnamed.Connect();  // an empty name is a path too: the current directory
  EXPECT_TRUE(unnamed.Database()->Temporary());
  EXPECT_EQ(unnamed.Database()->Directory(), "");
}

void NamesClashWithoutRegardToCaseUnlessShared() {
  TVarnelDatabase first(nullptr), second(nullptr);
  first.SetDatabaseName("Brevant");
  EXPECT_EQ(DatabaseErrorOf([&] { second.SetDatabaseName("brevant"); }),
            "Database name brevant already exists.");
  // The flag is set on both databases before the name is tried again; with it the same name is
  // accepted.
  first.SetHandleShared(true);
  second.SetHandleShared(true);
  second.SetDatabaseName("brevant");
  first.Open();
  second.Open();
  // Sharing means one engine handle for both, the one that first opened.
  EXPECT_EQ(second.Handle(), first.Handle());
}

void KeepConnectionOffClosesAnUnusedDatabase() {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  db.Open();
  // No dataset holds a reference, so the database closes at once and not at some later release.
  db.SetKeepConnection(false);
  EXPECT_FALSE(db.Connected());
}

void KeepConnectionOffWaitsForTheLastDataSet() {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  FakeDataSet a(nullptr, "Brevant"), b(nullptr, "Brevant");
  a.Connect();
  b.Connect();
  // Two datasets hold the database at this point, so the setting has to wait: the first release
  // leaves one reference, and the second closes the connection.
  db.SetKeepConnection(false);
  EXPECT_TRUE(db.Connected());
  a.Disconnect();
  EXPECT_TRUE(db.Connected());
  b.Disconnect();
  EXPECT_FALSE(db.Connected());
}

void ClosingDisconnectsTheDataSetsLastFirst() {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  // Declared before the datasets that keep its address, so it outlives them.
  std::vector<std::string> log;
  FakeDataSet a(nullptr, "Brevant", &log), b(nullptr, "Brevant", &log);
  a.SetName("A");
  b.SetName("B");
  a.Connect();
  b.Connect();
  EXPECT_EQ(db.RefCount(), 2);
  db.Close();
  // Connected as A, B and released as B, A. Closing goes through the datasets from the end, and
  // afterwards neither references nor entries remain.
  EXPECT_EQ(log, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(db.RefCount(), 0);
  EXPECT_EQ(db.DataSetCount(), 0);
}

void TemporaryDatabasesOfANewSessionLiveUntilItStops() {
  TVarnelSession s(nullptr);
  s.SetSessionName("Second");
  EXPECT_TRUE(s.KeepConnections());
  FakeDataSet ds(nullptr, "/srv/data");
  // Set before Connect, so that the temporary database is made in this session and not in the
  // default one.
  ds.SetSessionName("Second");
  ds.Connect();
  ds.Disconnect();
  ASSERT_EQ(s.DatabaseCount(), 1);
  // The last release left it open, since KeepConnections is on; stopping the session is what
  // removes it.
  EXPECT_TRUE(s.Databases(0)->Connected());
  s.SetActive(false);
  EXPECT_EQ(s.DatabaseCount(), 0);
}

// The names become part of the test names, so each must be unique and made of letters and digits.
const EdgeCase kEdgeCases[] = {
    {"DefaultSessionAfterStart", DefaultSessionAfterStart},
    {"OpeningADatabaseActivatesItsSession", OpeningADatabaseActivatesItsSession},
    {"ASecondSessionStartsTheDefaultFirst", ASecondSessionStartsTheDefaultFirst},
    {"AComponentRefusesAPathAsItsName", AComponentRefusesAPathAsItsName},
    {"ADataSetNamingAPathGetsATemporaryDatabaseOverIt", ADataSetNamingAPathGetsATemporaryDatabaseOverIt},
    {"NamesClashWithoutRegardToCaseUnlessShared", NamesClashWithoutRegardToCaseUnlessShared},
    {"KeepConnectionOffClosesAnUnusedDatabase", KeepConnectionOffClosesAnUnusedDatabase},
    {"KeepConnectionOffWaitsForTheLastDataSet", KeepConnectionOffWaitsForTheLastDataSet},
    {"ClosingDisconnectsTheDataSetsLastFirst", ClosingDisconnectsTheDataSetsLastFirst},
    {"TemporaryDatabasesOfANewSessionLiveUntilItStops", TemporaryDatabasesOfANewSessionLiveUntilItStops},
};

class SessionEdgeCase : public ComponentsTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(SessionEdgeCase, Holds) { GetParam().body(); }

INSTANTIATE_TEST_SUITE_P(SessionsAndDatabases, SessionEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
