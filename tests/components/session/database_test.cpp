// Databases: misuse, binding to sessions, names, temporary databases over
// path names.
#include <functional>
#include <string>

#include "support/components_fixture.h"
#include "components/session/is_path_name.h"
#include "components/session/session_tables.h"
#include "support/temp_dir.h"

namespace {

using DatabaseTest = ComponentsTest;

// Checks how databases are named, bound to a session, opened and released. A dataset connects by
// database name: it finds the component of that name in its session, or gets a temporary database
// when there is none. Names are compared within one session without regard to case, so the tests
// watch the session's database count to see who holds a name. Opening a database starts its
// session, and stopping or freeing the session acts back on its databases. The last test also
// opens a real table file through the directory found this way.
TEST(IsPathName, TellsPathsFromComponentNames) {
  // One backslash, slash or colon is enough to make a path, and so is the empty name. A blank or a
  // dot is not: "my data.1" stays a component name.
  const struct {
    const char* name;
    bool path;
  } cases[] = {{"", true},          {"C:\\data", true}, {"data\\fish", true}, {"/srv/data", true},
               {"data/fish", true}, {"a:b", true},      {"Brevant", false},   {"data", false},
               {"my data.1", false}};
  for (const auto& c : cases) EXPECT_EQ(IsPathName(c.name), c.path) << '"' << c.name << '"';
}

TEST_F(DatabaseTest, MisuseRaisesTheComponentTexts) {
  const struct {
    const char* name;
    std::function<void(TVarnelDatabase&)> body;
    const char* message;
  } cases[] = {
      {"open without a name", [](TVarnelDatabase& db) { db.Open(); }, "Database name is missing."},
      {"open in a missing session",
       [](TVarnelDatabase& db) {
         db.SetDatabaseName("Brevant");
         db.SetSessionName("Nowhere");
         db.Open();
       },
       "Session name Nowhere is not valid."},
      {"rename while open",
       [](TVarnelDatabase& db) {
         // The name has to be set before Open, or the case would end with the error about the
         // absent name instead of the one it is after.
         db.SetDatabaseName("Brevant");
         db.Open();
         db.SetDatabaseName("Other");
       },
       "Cannot perform this operation on an open database."},
      {"move the directory while open",
       [](TVarnelDatabase& db) {
         db.SetDatabaseName("Brevant");
         db.Open();
         db.SetDirectory("data");
       },
       "Cannot perform this operation on an open database."},
      {"change the session while open",
       [](TVarnelDatabase& db) {
         db.SetDatabaseName("Brevant");
         db.Open();
         db.SetSessionName("Other");
       },
       "Cannot perform this operation on an open database."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new database for each case: the previous one is destroyed at the end of its pass, which
    // frees the name "Brevant" for the next.
    TVarnelDatabase db(nullptr);
    EXPECT_EQ(DatabaseErrorOf([&] { c.body(db); }), c.message);
  }
}

TEST_F(DatabaseTest, DirectoryReadsAsSet) {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  // Relative, mixed case and ending in a slash, to show that nothing of the text is normalized.
  db.SetDirectory("Data/Fish/");
  EXPECT_EQ(db.Directory(), "Data/Fish/");
  db.Open();  // touches no file
  EXPECT_TRUE(db.Connected());
}

TEST_F(DatabaseTest, BindingToASessionChecksTheNameThere) {
  TVarnelSession second(nullptr);
  second.SetSessionName("Second");
  // With second as its owner and no session name set, this database belongs to second. Both the
  // clash below and the later count of 2 rest on that.
  TVarnelDatabase there(&second);
  there.SetDatabaseName("Brevant");
  TVarnelDatabase here(nullptr);
  // Accepted, because here is still in the default session, where the name is free.
  here.SetDatabaseName("BREVANT");
  // The move goes through in spite of the error: afterwards the database is in second, and its
  // name has been given up.
  EXPECT_EQ(DatabaseErrorOf([&] { here.SetSessionName("Second"); }),
            "Database name BREVANT already exists.");
  EXPECT_EQ(here.Session(), &second);
  EXPECT_EQ(here.DatabaseName(), "");  // emptied: the two cannot share the session

  // An empty session name leads back to the default session. There the database takes a name that
  // is free in second too, so the next move succeeds, with "second" finding "Second".
  here.SetSessionName("");
  here.SetDatabaseName("Other");
  here.SetSessionName("second");
  here.Open();  // starts the session it is bound to
  EXPECT_TRUE(second.Active());
  EXPECT_EQ(second.DatabaseCount(), 2);
  EXPECT_EQ(Session()->DatabaseCount(), 0);
}

TEST_F(DatabaseTest, AnUnusedTemporaryNamesakeGivesWay) {
  // No component has this name, so connecting creates a temporary database although the name is no
  // path.
  FakeDataSet ds(nullptr, "Brevant");
  ds.Connect();
  ds.Disconnect();  // the temporary database stays (KeepConnections), unused
  ASSERT_EQ(Session()->DatabaseCount(), 1);
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  ASSERT_EQ(Session()->DatabaseCount(), 1);
  // The count alone would not show the exchange, as it is 1 before and after; the entry must now
  // be the component.
  EXPECT_EQ(Session()->Databases(0), &db);

  FakeDataSet user(nullptr, "Other");
  user.Connect();  // a temporary database in use does not give way
  TVarnelDatabase other(nullptr);
  EXPECT_EQ(DatabaseErrorOf([&] { other.SetDatabaseName("other"); }),
            "Database name other already exists.");
}

TEST_F(DatabaseTest, ADataSetFindsTheComponentOfItsDatabaseName) {
  TVarnelDatabase db(nullptr);
  db.SetDatabaseName("Brevant");
  FakeDataSet ds(nullptr, "brevant");
  ds.Connect();
  // The spelling differs in case, yet the dataset uses the component and no temporary database is
  // made. Connecting also opens it and counts one reference.
  EXPECT_EQ(ds.Database(), &db);
  EXPECT_TRUE(db.Connected());
  EXPECT_EQ(db.RefCount(), 1);
  EXPECT_EQ(db.DataSetCount(), 1);
}

TEST_F(DatabaseTest, ASessionFreedFirstLeavesItsDatabasesWithoutSession) {
  // On the heap, so that it can be freed while db still lives. The database must drop its pointer
  // to the session then, as its own destructor runs later.
  auto* second = new TVarnelSession(nullptr);
  second->SetSessionName("Second");
  TVarnelDatabase db(nullptr);
  db.SetSessionName("Second");
  db.SetDatabaseName("Brevant");
  db.Open();
  delete second;
  EXPECT_EQ(db.Session(), nullptr);
  EXPECT_FALSE(db.Connected());
}

TEST_F(DatabaseTest, StreamedConnectedOpensWhenLoaded) {
  TComponent dataModule(nullptr);
  // Must exist before the properties are set: until Finish, SetConnected(true) is kept as a wish
  // and opens nothing, so the order in which name, directory and connection arrive does not
  // matter.
  TComponentLoader load(&dataModule);
  auto* db = new TVarnelDatabase(&dataModule);
  db->SetDatabaseName("Brevant");
  db->SetDirectory("data");
  db->SetConnected(true);
  EXPECT_FALSE(db->Connected());
  load.Finish();
  EXPECT_TRUE(db->Connected());
  EXPECT_TRUE(Session()->Active());
}

// A dataset naming a directory reaches <dir>/type1.DAT through a temporary
// database, which goes at its last release with KeepConnections off and at
// the session's stop otherwise.
TEST_F(DatabaseTest, APathNameOpensTheTableThroughATemporaryDatabase) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "KeepConnections on" : "KeepConnections off");
    testing_support::TempDir dir;
    // The engine has to be running before the table file can be created.
    Session()->SetActive(true);
    CreateIdTable(dir.Path("type1.DAT"));
    Session()->SetKeepConnections(keep);
    FakeDataSet ds(nullptr, dir.path());
    ds.Connect();
    // Valid up to the Disconnect below: with KeepConnections off, that last release frees the
    // temporary database.
    TVarnelDatabase* db = ds.Database();
    ASSERT_TRUE(db->Temporary());
    TDataFile table;
    table.SetFileName(db->Directory() + "/type1.DAT");
    table.Open();
    EXPECT_TRUE(table.IsOpen());
    table.Close();
    ds.Disconnect();
    EXPECT_EQ(Session()->DatabaseCount(), keep ? 1 : 0);
    // Ends the pass with the session stopped, so the second round starts as the first did and the
    // kept database goes too.
    Session()->SetActive(false);
    EXPECT_EQ(Session()->DatabaseCount(), 0);
  }
}

}  // namespace
