// What the filter compiler learns of the fields a condition names, through a
// small interface so that it needs no dataset component: an adapter over a
// dataset's fields and one over field definitions are given here.
#pragma once

#include <string>

#include "classlib/dataset/field_type.h"

class TDataSet;
class TFieldDefs;

struct TFilterFieldInfo {
  std::string Name;   // as the source spells it
  int FieldNo = 0;    // written into the blob (the engine finds fields by name)
  TFieldType DataType = ftUnknown;
  int Size = 0;       // decimals of a BCD field
  bool Usable = true; // a data field or an internal calculated one
};

class TFilterFieldSource {
 public:
  virtual ~TFilterFieldSource() = default;
  // The field named Name (without regard to case); none raises "Field '%s' not found".
  virtual TFilterFieldInfo FieldByName(const std::string& Name) const = 0;
  // A text constant in the character set the cursor compares with; the base copies.
  virtual std::string TranslateText(const std::string& Text) const { return Text; }
};

// The fields of a dataset, and its character translation.
class TDataSetFilterFields : public TFilterFieldSource {
 public:
  // DataSet must outlive this object (not owned).
  explicit TDataSetFilterFields(TDataSet& DataSet) : dataSet_(DataSet) {}
  TFilterFieldInfo FieldByName(const std::string& Name) const override;
  std::string TranslateText(const std::string& Text) const override;

 private:
  TDataSet& dataSet_;
};

// Field definitions (a table not opened as a dataset).
class TFieldDefsFilterFields : public TFilterFieldSource {
 public:
  // FieldDefs must outlive this object (not owned).
  explicit TFieldDefsFilterFields(const TFieldDefs& FieldDefs) : fieldDefs_(FieldDefs) {}
  TFilterFieldInfo FieldByName(const std::string& Name) const override;

 private:
  const TFieldDefs& fieldDefs_;
};
