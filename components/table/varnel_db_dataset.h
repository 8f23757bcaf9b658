// TVarnelDBDataSet: an engine-backed dataset that reaches its database by
// name through its session. It holds the database while any database-use
// flag is set: 0 open, 3 a maintenance call, 4 field definitions being
// read, 5 index definitions being read; so a database whose KeepConnection
// is off is connected only while used.
//
// Ownership: Database() is not owned; it is held (one user counted) from the
// first flag set to the last one cleared, and the database disconnects the
// dataset before it goes.
// Invariants:
//   1. Database() != nullptr exactly while DBFlags() is not empty, and then
//      the dataset is in Database()'s dataset list.
#pragma once

#include <cstdint>
#include <string>

#include "components/dataset/varnel_dataset.h"
#include "components/session/database_user.h"

class TDataSource;
class TVarnelDatabase;

enum TDBFlag { dbfOpened = 0, dbfMaintenance = 3, dbfFieldList = 4, dbfIndexList = 5 };

class TVarnelDBDataSet : public TVarnelDataSet, public TVarnelDatabaseUser {
 public:
  // Takes the session name of AOwner's auto-session, if any.
  explicit TVarnelDBDataSet(TComponent* AOwner);
  ~TVarnelDBDataSet() override;

  const std::string& DatabaseName() const { return databaseName_; }
  // Closed only ("Cannot perform this operation on an open dataset"); while
  // the database is held "Cannot perform this operation on an open database.".
  void SetDatabaseName(const std::string& Value);
  const std::string& SessionName() const override { return sessionName_; }
  void SetSessionName(const std::string& Value) override;
  void AssignSessionName(const std::string& Value) override { sessionName_ = Value; }

  TVarnelDatabase* Database() const { return database_; }
  uint16_t DBFlags() const { return dbFlags_; }

  // Closes the dataset and lets go of the database, whatever flags were held.
  void Disconnect() override;
  // Flags above 15 are ignored. The first flag set opens the database, the
  // last one cleared releases it.
  virtual void SetDBFlag(int Flag, bool Value);
  // True for 0; any other status raised as the engine error naming the table.
  bool CheckOpen(uint16_t Status);
  // Whether Source's dataset is this one or reaches it through its masters
  // (a bounded walk: a chain may loop). A master source for which this
  // holds would be circular.
  bool IsLinkedTo(TDataSource* Source);

 protected:
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;

  // Holds a database-use flag for the life of the scope.
  class TDBFlagScope {
   public:
    TDBFlagScope(TVarnelDBDataSet& DataSet, int Flag) : dataSet_(DataSet), flag_(Flag) {
      dataSet_.SetDBFlag(flag_, true);
    }
    ~TDBFlagScope();
    TDBFlagScope(const TDBFlagScope&) = delete;
    TDBFlagScope& operator=(const TDBFlagScope&) = delete;

   private:
    TVarnelDBDataSet& dataSet_;
    int flag_;
  };

 private:
  TVarnelDatabase* OpenDatabase();
  void CheckDBSessionName();

  uint16_t dbFlags_ = 0;
  TVarnelDatabase* database_ = nullptr;  // held while dbFlags_ != 0
  std::string databaseName_;
  std::string sessionName_;
};
