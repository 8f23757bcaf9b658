// TRecordingLink: a data link that writes what it hears into a log (its own
// or a dataset's), and reads the rows it sees the way a grid does.
#pragma once

#include <string>
#include <vector>

#include "classlib/dataset/data_link.h"
#include "classlib/dataset/field.h"

class TRecordingLink : public TDataLink {
 public:
  explicit TRecordingLink(std::vector<std::string>* log = nullptr) : log_(log ? log : &own_) {}

  std::vector<std::string>& Log() { return *log_; }

  // The value of Field in each row the link sees, top to bottom, read by
  // making each row active in turn (as a grid paints); the active row is
  // put back.
  std::vector<std::string> Rows(const std::string& Field) {
    std::vector<std::string> rows;
    const int active = ActiveRecord();
    for (int i = 0; i < RecordCount(); ++i) {
      SetActiveRecord(i);
      rows.push_back(DataSet()->FieldByName(Field)->AsString());
    }
    SetActiveRecord(active);
    return rows;
  }

 protected:
  void ActiveChanged() override { Add(std::string("ActiveChanged(") + (Active() ? "on" : "off") + ")"); }
  void CheckBrowseMode() override { Add("CheckBrowseMode"); }
  void DataSetChanged() override { Add("DataSetChanged"); }
  void DataSetScrolled(int Distance) override { Add("DataSetScrolled(" + std::to_string(Distance) + ")"); }
  void EditingChanged() override { Add(std::string("EditingChanged(") + (Editing() ? "on" : "off") + ")"); }
  void LayoutChanged() override { Add("LayoutChanged"); }
  void RecordChanged(TField* Field) override {
    Add("RecordChanged(" + (Field ? Field->FieldName() : std::string("nil")) + ")");
  }
  void UpdateData() override { Add("UpdateData"); }

 private:
  void Add(const std::string& entry) { log_->push_back("link." + entry); }

  std::vector<std::string> own_;
  std::vector<std::string>* log_;
};
