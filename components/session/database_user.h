// TVarnelDatabaseUser: what sessions and databases need of a dataset that
// reaches its database by name (the database dataset implements it). Declared
// here so that sessions and databases never include the datasets.
#pragma once

#include <string>

class TVarnelDatabaseUser {
 public:
  // Closes the dataset; on the way it leaves its database's dataset list
  // (TVarnelDatabase::RemoveDataSet) and releases the database.
  virtual void Disconnect() = 0;
  virtual const std::string& SessionName() const = 0;
  // The published setter (the dataset must be closed).
  virtual void SetSessionName(const std::string& Value) = 0;
  // Writes the session name without running the setter (an auto-session
  // naming a dataset that has just joined its owner).
  virtual void AssignSessionName(const std::string& Value) = 0;

 protected:
  ~TVarnelDatabaseUser() = default;
};
