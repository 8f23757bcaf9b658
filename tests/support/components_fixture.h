// Fixtures of the session tests: the components started afresh for each test
// (an inactive default session), and a stand-in for a database dataset that
// takes and releases its database the way a dataset's first and last
// database-use flag do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/component.h"
#include "components/session/database.h"
#include "components/session/database_user.h"
#include "components/session/session.h"
#include "components/session/session_list.h"
#include "components/session/session_unit.h"
#include "platform/exceptions.h"

class ComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetDataAccessComponents(); }
  void TearDown() override { EndDataAccessComponents(); }
};

// Connect: OpenDatabase through its session and join the database's list;
// Disconnect: leave it (noting its name in the log) and release the database.
class FakeDataSet : public TComponent, public TVarnelDatabaseUser {
 public:
  FakeDataSet(TComponent* owner, std::string databaseName, std::vector<std::string>* log = nullptr)
      : TComponent(owner), databaseName_(std::move(databaseName)), log_(log) {}
  ~FakeDataSet() override { Disconnect(); }

  void Connect() {
    database_ = Sessions().GetSession(sessionName_)->OpenDatabase(databaseName_, Owner());
    database_->AddDataSet(this);
  }
  void Disconnect() override {
    if (database_ == nullptr) return;
    if (log_ != nullptr) log_->push_back(Name());
    TVarnelDatabase* db = database_;
    database_ = nullptr;
    db->RemoveDataSet(this);
    if (db->Session() != nullptr) db->Session()->CloseDatabase(db);
  }
  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& Value) override { sessionName_ = Value; }
  void AssignSessionName(const std::string& Value) override { sessionName_ = Value; }

  TVarnelDatabase* Database() const { return database_; }

 private:
  std::string databaseName_;
  std::string sessionName_;
  TVarnelDatabase* database_ = nullptr;  // held while connected
  std::vector<std::string>* log_;        // not owned
};

// The class library's database error message raised by body; "" when none.
template <class Body>
std::string DatabaseErrorOf(Body body) {
  try {
    body();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}
