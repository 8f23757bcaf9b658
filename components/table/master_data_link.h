// TVarnelMasterDataLink: the link of a detail dataset to its master's data
// source. While the link is active and names master fields, every change of
// the master's record (or of one of those fields) calls OnMasterChange; when
// it stops being so, OnMasterDisable.
//
// Ownership: the detail dataset owns the link and outlives it; the master
// fields are the master's and are not owned (the list is refilled whenever
// the link's activity or the master's layout changes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "classlib/dataset/data_link.h"

class TDataSet;
class TField;

class TVarnelMasterDataLink : public TDataLink {
 public:
  explicit TVarnelMasterDataLink(TDataSet* DataSet) : detail_(DataSet) {}

  TDataSet* Detail() const { return detail_; }
  // ';'-separated names of master fields.
  const std::string& FieldNames() const { return fieldNames_; }
  // When changed: stored, then ActiveChanged.
  void SetFieldNames(const std::string& Value);
  const std::vector<TField*>& Fields() const { return fields_; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

 protected:
  // Refills the fields (a missing name clears them and raises), then tells
  // the detail (when it is open and not going): change or disable.
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* Field) override;

 private:
  bool DetailOpen() const;

  TDataSet* detail_;  // the owner
  std::string fieldNames_;
  std::vector<TField*> fields_;  // the master's, not owned
};
